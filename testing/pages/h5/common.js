// Shared by the H5 courseware fixtures: what the client runs in a page goes to window.__log,
// each entry with the milliseconds since the page started; "?param=value" reads the address.
window.__log = [];
window.__start = Date.now();
function log(what) { window.__log.push({what: what, at: Date.now() - window.__start}); }
function param(name) {
    var match = new RegExp('[?&]' + name + '=([^&]*)').exec(location.search);
    return match ? decodeURIComponent(match[1]) : null;
}
window.webAdapter = window.webAdapter || {};
if (param('noEcho') !== '1') document.addEventListener('click', function (e) {
    log('click ' + e.clientX + ',' + e.clientY);
    if (window.KVRDocJSSDK && window.KVRDocJSSDK.mouseclick)
        window.KVRDocJSSDK.mouseclick(e.clientX, e.clientY);
});
// A slide show of five slides with three steps each, for both page objects.
var show = {
    slide: 0,
    step: 0,
    count: 5,
    go: function (slide, step) {
        var changed = slide !== show.slide;
        show.slide = slide;
        show.step = step;
        if (changed && window.KVRDocJSSDK && window.KVRDocJSSDK.notifyPageChanged)
            window.KVRDocJSSDK.notifyPageChanged(slide + 1, 2);
    }
};
