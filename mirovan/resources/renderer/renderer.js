// The render side of the JS bridge, run in every page of a browser by the embedded browser
// layer ("renderer.exe"): installs one function per method of the browser's "InjectInfo",
// turns page calls into "CallCppRequest" messages (or a synchronous request of the "client"
// scheme), runs the client's scripts ("CallJsRequest") and sends their values back.
(function (cef) {
    var methods = {};
    var pending = {};
    var nextRequestId = 0;
    // The browser's own evaluation, taken before the page runs: a page that replaces
    // window.eval does not get the client's scripts.
    var evaluate = window.eval;

    function log(text) { console.log(text); }

    function NextRequestId() {
        nextRequestId += 1;
        if (nextRequestId >= 0xFFFFFFFF)
            nextRequestId = 1;
        return nextRequestId;
    }

    function isInt32(v) { return typeof v === "number" && (v | 0) === v && !(v === 0 && 1 / v < 0); }

    // A page value as a tagged list entry.
    function toEntry(v) {
        if (typeof v === "string") return { t: "s", v: v };
        if (typeof v === "number") return isInt32(v) ? { t: "i", v: v } : { t: "d", v: v };
        if (typeof v === "boolean") return { t: "b", v: v };
        if (v === null || (typeof v !== "object" && typeof v !== "function")) return { t: "n", v: null };
        var text;
        try {
            text = window.JSON.stringify(v);
        } catch (e) {
            // A value JSON cannot write (a cycle, such as window) still lets the call or the
            // answer go out, as null, instead of leaving the other side waiting for good.
            return { t: "n", v: null };
        }
        // Functions have no JSON text: they travel as the empty string.
        return { t: "s", v: text === undefined ? "" : text };
    }

    function GetInjectInfo(extraInfo) {
        log("JsBridgeRenderSide::GetInjectInfo");
        var members = extraInfo && extraInfo.v;
        var list = members && members.InjectInfo;
        if (!list || list.t !== "l") {
            log("inject_list == nullptr");
            return;
        }
        list.v.forEach(function (item) {
            var objectName = item.v[0].v, methodName = item.v[1].v, async = !!item.v[2].v;
            var key = objectName + "." + methodName;
            if (!methods.hasOwnProperty(key))
                methods[key] = { objectName: objectName, methodName: methodName, async: async };
        });
    }

    function CallCppRequestAsync(record, args) {
        log("JsBridgeRenderSide::JsBridgeRenderSide::CallCppRequestAsync " + record.objectName + "." + record.methodName);
        var requestId = 0;
        var count = args.length;
        if (count > 0 && typeof args[count - 1] === "function") {
            requestId = NextRequestId();
            pending[requestId] = args[count - 1];
            count -= 1;
        }
        var list = [];
        for (var i = 0; i < count; ++i)
            list.push(toEntry(args[i]));
        // Ids travel as signed 32-bit ints, as the client reads and writes them; the answer's id
        // is read back unsigned.
        cef.sendProcessMessage("CallCppRequest", { t: "l", v: [
            { t: "s", v: record.objectName + "." + record.methodName }, { t: "l", v: list }, { t: "i", v: requestId | 0 }] });
        return undefined;
    }

    function CallCppRequestSync(record) {
        var result;
        var ok = 0;
        try {
            // The request is made here rather than from a script text built with the names in
            // it, so a name cannot change what the page runs.
            var xhr = new XMLHttpRequest();
            xhr.open("GET", "client://call-cpp-request-sync", false);
            xhr.setRequestHeader("object_name", record.objectName);
            xhr.setRequestHeader("method_name", record.methodName);
            for (var name in cef.schemeHeaders)
                xhr.setRequestHeader(name, cef.schemeHeaders[name]);
            xhr.send();
            result = xhr.responseText;
            ok = 1;
        } catch (e) {
            result = undefined;
        }
        log("JsBridgeRenderSide::JsBridgeRenderSide::CallCppRequestSync " + record.objectName + "." + record.methodName
            + " successed: " + ok);
        return result;
    }

    // A page call: the receiver's "object_name" and the function's name make the key.
    function CallCppRequest(functionName, receiver, args) {
        var objectName = receiver && typeof receiver.object_name === "string" ? receiver.object_name : "";
        var record = methods[objectName + "." + functionName];
        if (!record) {
            log("JsBridgeRenderSide::JsBridgeRenderSide::CallCppRequest " + objectName + "." + functionName + "failed.");
            return undefined;
        }
        return record.async ? CallCppRequestAsync(record, args) : CallCppRequestSync(record);
    }

    function Inject() {
        var text = "JsBridgeRenderSide::Inject \n";
        Object.keys(methods).sort().forEach(function (key) {
            var record = methods[key];
            var target = record.objectName === "" ? window : window[record.objectName];
            // A function is an object too: it keeps its place and gets the methods.
            if (target === null || (typeof target !== "object" && typeof target !== "function")) {
                target = {};
                window[record.objectName] = target;
                target.object_name = record.objectName;
            }
            if (typeof target[record.methodName] !== "function") {
                var name = record.methodName;
                target[name] = function () { return CallCppRequest(name, this, Array.prototype.slice.call(arguments)); };
            }
            text += key + " async:" + (record.async ? 1 : 0) + " successed.\n";
        });
        log(text);
        log("JsBridgeRenderSide::Inject successed.");
    }

    function CallCppResponse(requestId, text) {
        requestId = requestId >>> 0;
        log("JsBridgeRenderSide::CallCppResponse " + requestId + " " + text);
        var callback = pending[requestId];
        if (!callback) {
            log("JsBridgeRenderSide::CallCppResponse false");
            return false;
        }
        delete pending[requestId];
        try {
            callback.call(undefined, window.JSON.parse(text));
        } catch (e) {
            log("JsBridgeRenderSide::CallCppResponse " + e);
        }
        return true;
    }

    function CallJsRequest(requestId, script) {
        var value = null;
        try {
            value = evaluate(script);
        } catch (e) {
            value = null;
        }
        var entry;
        if (value === null || value === undefined) entry = { t: "n", v: null };
        else entry = toEntry(value);
        cef.sendProcessMessage("CallJsResponse", { t: "l", v: [{ t: "i", v: requestId }, entry] });
    }

    cef.onProcessMessage(function (name, args) {
        var list = args && args.v ? args.v : [];
        if (name === "CallCppResponse")
            CallCppResponse(list[0].v, list[1].v);
        else if (name === "CallJsRequest")
            CallJsRequest(list[0].v, list[1].v);
    });

    GetInjectInfo(cef.extraInfo);
    Inject();
})(cef);
