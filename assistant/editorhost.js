// The page's bridge to the editor. Once the page has loaded, the editor hands its host
// object to it as window.editorHost (over the embedded browser's web channel) and fires
// "editorhostready"; every call is asynchronous and answers through a callback. Host.call
// turns that into a promise; a null answer where a text was due is a failure of the call
// (the editor could not start the request, or the text was too large) and rejects the
// promise. Outside the editor the object never comes: Host.available() stays false and
// the calls wait.
"use strict";

const Host = (function () {
  let readyResolve;
  let available = false;
  const ready = new Promise(function (resolve) { readyResolve = resolve; });
  function settle() {
    if (!window.editorHost) return;
    available = true;
    readyResolve(window.editorHost);
  }
  settle();
  window.addEventListener("editorhostready", settle);

  const stringMethods = new Set(["FetchStart", "FetchPoll", "FetchStartMany", "FetchPollAll",
    "LoadCache", "GetCredentials", "GetSettings"]);

  function call(method) {
    const args = Array.prototype.slice.call(arguments, 1);
    return ready.then(function (host) {
      if (!host) throw new Error("no-host");
      return new Promise(function (resolve, reject) {
        host[method].apply(host, args.concat([function (result) {
          if (stringMethods.has(method) && (result === null || result === undefined))
            reject(new Error(method + " failed"));
          else
            resolve(result);
        }]));
      });
    });
  }

  // Fetches url and resolves with the finished result object ({status, statusText, body} or
  // {status: 0, error, phase, body: null}). Polls all finished requests together.
  const waiting = new Map();
  let pollTimer = null;
  function pollLater() {
    if (pollTimer || waiting.size === 0) return;
    pollTimer = setTimeout(function () {
      pollTimer = null;
      call("FetchPollAll").then(function (text) {
        let list = [];
        try { list = JSON.parse(text); } catch (e) { list = []; }
        for (const item of list) {
          const done = waiting.get(item.id);
          if (done) { waiting.delete(item.id); done(item); }
        }
        pollLater();
      }, function () { pollLater(); });
    }, 60);
  }
  function fetch(url, options) {
    return call("FetchStart", url, JSON.stringify(options || {})).then(function (id) {
      return new Promise(function (resolve) { waiting.set(id, resolve); pollLater(); });
    });
  }
  // Ends every request still running; each then finishes as cancelled.
  function cancelAll() {
    return Promise.all(Array.from(waiting.keys()).map(function (id) { return call("FetchCancel", id); }));
  }

  // The failure kind of a finished result, for the page's messages.
  function failureOf(result) {
    if (!result) return "network";
    if (result.status === 401 || result.status === 407) return "auth";
    if (result.status === 404) return "notfound";
    if (result.status >= 400) return "http";
    if (result.status > 0) return null;
    const code = /0x([0-9A-F]{8})/.exec(result.error || "");
    const n = code ? code[1] : "";
    if (n === "80072F8F" || n === "80072F0C") return "tls";
    if (n === "80072EE2") return "timeout";
    if (n === "80072EE7") return "dns";
    if (n === "80072F98") return "toolarge";
    if (n === "80004004") return "cancelled";
    if (n === "80070005") return "insecure";
    return "network";
  }

  return { ready: ready, available: function () { return available; }, call: call, fetch: fetch,
           cancelAll: cancelAll, busy: function () { return waiting.size > 0; }, failureOf: failureOf };
})();
