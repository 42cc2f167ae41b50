// The red packet's test pages: what the client gave and called goes to window.__log.
window.__log = [];
function log(entry) { window.__log.push(entry); }
window.webAdapter.SendStudentScore = function (score) { log(["score", score]); };
window.webAdapter.StopRedPacket = function () { log(["stop"]); };
window.webAdapter.connect = function (state) { log(["connect", state]); };
function closeTool() { KVRDocJSSDK.CloseWindow(); }
