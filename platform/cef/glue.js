// The layer's part of every page of a browser: it runs inside one closure with __cefConfig and
// QWebChannel, and gives the render application `cef` (null where the browser does not serve
// the page: sub-frames and origins the client did not load or allow).
var cef = (function () {
    function served() {
        if (window.top !== window)
            return false;
        if (window.location.protocol !== "file:")
            return __cefConfig.origins.indexOf(window.location.origin) >= 0;
        // A local file: inside a folder the client loaded a file from or allows.
        var here = window.location.href.split(/[?#]/)[0];
        for (var i = 0; i < __cefConfig.folders.length; ++i) {
            if (here.indexOf(__cefConfig.folders[i]) === 0)
                return true;
        }
        return false;
    }
    if (!served())
        return null;
    var token = __cefConfig.token;
    var port = null;
    var queue = [];
    var listeners = [];
    function send(name, args) {
        if (port)
            port.browserMessage(token, name, args);
        else
            queue.push([name, args]);
    }
    if (typeof qt === "object" && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            port = channel.objects.cefPort;
            port.renderMessage.connect(function (name, args) {
                for (var i = 0; i < listeners.length; ++i)
                    listeners[i](name, args);
            });
            // The browser holds its messages until the page listens.
            port.browserMessage(token, "__ready", { t: "l", v: [] });
            var waiting = queue;
            queue = [];
            for (var i = 0; i < waiting.length; ++i)
                port.browserMessage(token, waiting[i][0], waiting[i][1]);
        });
    }
    // Chromium may refuse window.close() of a page it did not open by script; the client's
    // pages close their browser through the layer instead.
    window.close = function () { send("__close", { t: "l", v: [] }); };
    var resizeObserver = null;
    window.__cefAutoResize = function (enabled) {
        if (resizeObserver) {
            resizeObserver.disconnect();
            resizeObserver = null;
        }
        if (!enabled || typeof ResizeObserver !== "function")
            return;
        resizeObserver = new ResizeObserver(function () {
            var e = document.documentElement;
            send("__autoresize", { t: "l", v: [{ t: "i", v: e.scrollWidth }, { t: "i", v: e.scrollHeight }] });
        });
        resizeObserver.observe(document.documentElement);
    };
    return {
        extraInfo: __cefConfig.extraInfo,
        // Values travel tagged: {t: kind, v: value}; see cefvalue in the layer.
        sendProcessMessage: send,
        onProcessMessage: function (listener) { listeners.push(listener); },
        // Headers that let a request of the client's custom scheme name its browser.
        schemeHeaders: { cef_token: token }
    };
})();
