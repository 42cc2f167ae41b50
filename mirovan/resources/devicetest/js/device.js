// The device test page: camera, speaker, microphone, system and network steps, then the result.
// It talks to the client through window.webAdapter and is answered through window.deviceEM.
(function () {
    "use strict";
    var query = location.search.substring(1);
    var english = /(^|&)lang=en(&|$)/.test(query);
    var texts = english ? {
        title: "Device check", start: "Start", first: "Check your devices before your first class.",
        again: "Check your devices before class.", works: "It works", fails: "It does not work",
        play: "Play", stop: "Stop", close: "Close", retest: "Check again", system: "System",
        cpu: "Processor", ram: "Memory", app: "Client", online: "Network connected", offline: "No network",
        noDevice: "No device found", ok: "OK", failed: "Failed", seconds: "Next in %s s"
    } : {
        title: "设备检测", start: "开始检测", first: "首次上课前请检测设备。", again: "上课前请检测设备。",
        works: "正常", fails: "不正常", play: "播放", stop: "停止", close: "关闭", retest: "重新检测",
        system: "系统", cpu: "处理器", ram: "内存", app: "客户端", online: "网络已连接", offline: "网络未连接",
        noDevice: "未检测到设备", ok: "正常", failed: "异常", seconds: "%s 秒后进入下一步"
    };
    var adapter = window.webAdapter || {};
    var data = null;
    var marker = query.indexOf("data=");
    if (marker >= 0) {
        try { data = JSON.parse(decodeURIComponent(query.substring(marker + 5))); } catch (e) { data = null; }
    }
    var steps = ["video", "speaker", "microphone", "device", "network", "result"];
    var kinds = { video: 1, microphone: 2, speaker: 3 };
    var state = { step: "", lists: {}, errors: {}, results: {}, system: {}, playing: false, timer: 0 };
    function $(id) { return document.getElementById(id); }
    function call(name, arg) {
        if (typeof adapter[name] !== "function") return undefined;
        return arg === undefined ? adapter[name]() : adapter[name](arg);
    }
    function log(text) { call("NotifyAppLog", String(text)); }

    function report(fields) {
        if (!data || !data.url) return;
        var parts = [];
        function add(key, value) { parts.push(encodeURIComponent(key) + "=" + encodeURIComponent(value)); }
        Object.keys(data).forEach(function (key) { if (key !== "url") add(key, data[key]); });
        add("time", Date.now());
        add("module", "media");
        add("opt", "useropt");
        add("subopt", "device_test");
        Object.keys(fields).forEach(function (key) { add(key, fields[key]); });
        add("trace_id", Date.now().toString(36) + Math.random().toString(36).substring(2, 10));
        new Image().src = data.url + "critical.gif?" + parts.join("&");
    }

    function parseList(text) {
        try { var list = JSON.parse(text || "{}"); list.devicelist = list.devicelist || []; return list; }
        catch (e) { return { currentkey: "", devicelist: [] }; }
    }
    function fillSelect(kind) {
        var list = state.lists[kind];
        var select = $(kind + "List");
        select.innerHTML = "";
        list.devicelist.forEach(function (device) {
            var option = document.createElement("option");
            option.value = device.value;
            option.textContent = device.label;
            select.appendChild(option);
        });
        select.value = list.currentkey;
        $(kind + "Error").textContent = list.devicelist.length ? "" : texts.noDevice;
    }
    var listMethods = { video: "VideoGetDeviceList", speaker: "SpeakerGetDeviceList",
        microphone: "MicrophoneGetDeviceList" };
    var changeMethods = { video: "VideoDeviceChanged", speaker: "SpeakerDeviceChanged",
        microphone: "MicrophoneDeviceChanged" };
    function loadList(kind) {
        state.lists[kind] = parseList(call(listMethods[kind]));
        fillSelect(kind);
    }
    function choose(kind, id) {
        state.lists[kind].currentkey = id;
        $(kind + "List").value = id;
        call(changeMethods[kind], id);
    }
    function deviceName(kind) {
        var list = state.lists[kind] || { devicelist: [] };
        for (var i = 0; i < list.devicelist.length; ++i)
            if (list.devicelist[i].value === list.currentkey) return list.devicelist[i].label;
        return "";
    }

    // Asking for a list ends the window's running test and makes that kind the current one, so the
    // shown step's list comes before the left step's "other": the window then starts its test.
    function show(step) {
        if (kinds[step]) loadList(step);
        if (state.step && kinds[state.step]) call("SetCurrentChecking", "other");
        if (kinds[step]) call("SetCurrentChecking", step);
        clearInterval(state.timer);
        state.step = step;
        steps.concat(["start"]).forEach(function (name) { $(name).classList.toggle("hidden", name !== step); });
        $("answers").classList.toggle("hidden", !kinds[step]);
        if (step === "device") {
            runSystem();
        } else if (step === "network") {
            runNetwork();
        } else if (step === "result") {
            showResult();
        }
    }
    function next() { show(steps[steps.indexOf(state.step) + 1]); }
    function answer(works) {
        var kind = state.step;
        var list = state.lists[kind];
        var sdk = !list.devicelist.length ? 4 : (state.errors[kind] ? 2 : 1);
        state.results[kind] = works && sdk === 1;
        report({ device_type: kinds[kind], device_id: list.currentkey, device_name: deviceName(kind),
            test_result: works ? 1 : 2, sdk_result: sdk });
        next();
    }
    function countDown(element, done) {
        var left = 3;
        element.textContent = texts.seconds.replace("%s", left);
        state.timer = setInterval(function () {
            left -= 1;
            element.textContent = texts.seconds.replace("%s", left);
            if (left <= 0) { clearInterval(state.timer); done(); }
        }, 1000);
    }
    function runSystem() {
        state.system = {};
        $("systemItems").innerHTML = "";
        $("systemCount").textContent = "";
        call("GetSystemVersion");
        call("GetRAM");
        call("GetCPUVersion");
        call("GetAPPVersion");
    }
    function systemAnswer(key, label, text, ok) {
        state.system[key] = ok;
        var item = document.createElement("li");
        item.textContent = label + ": " + text + " " + (ok ? texts.ok : texts.failed);
        $("systemItems").appendChild(item);
        if (Object.keys(state.system).length === 4 && state.step === "device") {
            var passed = Object.keys(state.system).every(function (k) { return state.system[k]; });
            state.results.device = passed;
            report({ device_type: 4, test_result: passed ? 1 : 2 });
            countDown($("systemCount"), next);
        }
    }
    function runNetwork() {
        var settled = false;
        $("networkText").textContent = "";
        $("networkCount").textContent = "";
        function finish(online) {
            if (settled) return;
            settled = true;
            if (state.step !== "network") return;
            state.results.network = online;
            $("networkText").textContent = online ? texts.online : texts.offline;
            report({ device_type: 5, test_result: online ? 1 : 2 });
            countDown($("networkCount"), next);
        }
        // Any answer of the report server is a working network; without its address only the
        // browser's own view of the link is left.
        if (!data || !data.url || typeof fetch !== "function") {
            finish(navigator.onLine !== false);
            return;
        }
        var waited = setTimeout(function () { finish(false); }, 5000);
        fetch(data.url + "?network=" + Date.now(), { mode: "no-cors", cache: "no-store" }).then(
            function () { clearTimeout(waited); finish(true); },
            function () { clearTimeout(waited); finish(false); });
    }
    function showResult() {
        $("resultItems").innerHTML = "";
        ["video", "speaker", "microphone", "device", "network"].forEach(function (key) {
            var item = document.createElement("li");
            item.textContent = key + ": " + (state.results[key] ? texts.ok : texts.failed);
            $("resultItems").appendChild(item);
        });
        call("SetTestOK");
    }

    function stateChanged(kind, id, working) {
        if (!state.lists[kind]) return;
        if (kind !== state.step) {
            delete state.lists[kind]; // read again when its step is shown
            return;
        }
        var previous = state.lists[kind].currentkey;
        loadList(kind);
        // The new list ended the step's test in the window: the step is shown again.
        call("SetCurrentChecking", "other");
        call("SetCurrentChecking", kind);
        var list = state.lists[kind];
        if (working === 1) {
            choose(kind, id);
        } else if (working === 2) {
            if (!list.devicelist.length) {
                state.lists[kind].currentkey = "";
                $(kind + "List").value = "";
            } else if (previous === id) {
                choose(kind, list.devicelist[0].value);
            }
        }
    }
    function deviceState(kind, usable, message) {
        state.errors[kind] = !usable;
        $(kind + "Error").textContent = usable ? "" : message;
    }

    window.deviceEM = {
        received: [],
        state: state,
        answer: answer,
        start: function () { show("video"); },
        notifyJslog: function (text) { window.deviceEM.received.push(["notifyJslog", text]); },
        VideoDeviceStateChanged: function (id, s) { window.deviceEM.received.push(["VideoDeviceStateChanged", id, s]); stateChanged("video", id, s); },
        VideoDeviceState: function (ok, m) { window.deviceEM.received.push(["VideoDeviceState", ok, m]); deviceState("video", ok, m); },
        SpeakerDeviceStateChanged: function (id, s) { window.deviceEM.received.push(["SpeakerDeviceStateChanged", id, s]); stateChanged("speaker", id, s); },
        SpeakerDeviceState: function (ok, m) { window.deviceEM.received.push(["SpeakerDeviceState", ok, m]); deviceState("speaker", ok, m); },
        SpeakerVolumeChangedNotify: function (v) { window.deviceEM.received.push(["SpeakerVolumeChangedNotify", v]); $("speakerVolume").value = v; },
        MicrophoneDeviceStateChanged: function (id, s) { window.deviceEM.received.push(["MicrophoneDeviceStateChanged", id, s]); stateChanged("microphone", id, s); },
        MicrophoneDeviceState: function (ok, m) { window.deviceEM.received.push(["MicrophoneDeviceState", ok, m]); deviceState("microphone", ok, m); },
        MicrophoneVolumeChangedNotify: function (level) {
            window.deviceEM.received.push(["MicrophoneVolumeChangedNotify", level]);
            var on = Math.round(level / 100 * 34);
            var bars = $("micBars").children;
            for (var i = 0; i < bars.length; ++i) bars[i].className = i < on ? "on" : "";
        },
        NotifySystemVersion: function (t, ok) { window.deviceEM.received.push(["NotifySystemVersion", t, ok]); systemAnswer("system", texts.system, t, ok); },
        NotifyCPUVersion: function (t, ok) { window.deviceEM.received.push(["NotifyCPUVersion", t, ok]); systemAnswer("cpu", texts.cpu, t, ok); },
        NotifyRAM: function (t, ok) { window.deviceEM.received.push(["NotifyRAM", t, ok]); systemAnswer("ram", texts.ram, t, ok); },
        NotifyAPPVersion: function (t, ok) { window.deviceEM.received.push(["NotifyAPPVersion", t, ok]); systemAnswer("app", texts.app, t, ok); }
    };

    $("title").textContent = texts.title;
    for (var i = 0; i < 34; ++i) $("micBars").appendChild(document.createElement("span"));
    $("startButton").textContent = texts.start;
    $("works").textContent = texts.works;
    $("fails").textContent = texts.fails;
    $("speakerPlay").textContent = texts.play;
    $("closeButton").textContent = texts.close;
    $("againButton").textContent = texts.retest;
    $("startButton").onclick = function () { show("video"); };
    $("works").onclick = function () { answer(true); };
    $("fails").onclick = function () { answer(false); };
    $("closeButton").onclick = function () { call("closeWindow"); };
    $("againButton").onclick = function () { state.results = {}; show("video"); };
    $("speakerPlay").onclick = function () {
        state.playing = !state.playing;
        $("speakerPlay").textContent = state.playing ? texts.stop : texts.play;
        call("SpeakerPlay", state.playing);
    };
    $("speakerVolume").onchange = function () { call("SpeakerVolumeChanged", parseInt(this.value, 10)); };
    ["video", "speaker", "microphone"].forEach(function (kind) {
        $(kind + "List").onchange = function () { choose(kind, this.value); };
    });

    var startType = call("GetStartType") || "inSchedule";
    log("device test page " + startType);
    if (startType === "inClass") {
        show("video");
    } else {
        $("startText").textContent = startType === "inScheduleFirst" ? texts.first : texts.again;
        show("start");
    }
})();
