// Base64 of UTF-8 text, both ways.
var CHANNELUTILS = (function () {
  'use strict';
  function utf8Bytes(text) {
    return unescape(encodeURIComponent(text));
  }
  return {
    base64Encode: function (text) {
      return window.btoa(utf8Bytes(String(text)));
    },
    base64Decode: function (text) {
      try {
        return decodeURIComponent(escape(window.atob(String(text))));
      } catch (e) {
        return '';
      }
    }
  };
})();
