// The settings store's side in the page's local storage (WebStorage.cpp), which outlives reloads
// and restarts of the browser.
mergeInto(LibraryManager.library, {
  // 1 when local storage can be used (it is absent or refused in some private modes).
  lodestar_storage_available: function() {
    try {
      var probe = '__lodestar_probe__';
      window.localStorage.setItem(probe, probe);
      window.localStorage.removeItem(probe);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // The stored text under `key`, in memory from malloc (the caller frees it), or 0.
  lodestar_storage_get__deps: ['malloc'],
  lodestar_storage_get: function(keyPtr) {
    try {
      var value = window.localStorage.getItem(UTF8ToString(keyPtr));
      if (value === null) return 0;
      var size = lengthBytesUTF8(value) + 1;
      var copy = _malloc(size);
      stringToUTF8(value, copy, size);
      return copy;
    } catch (e) {
      return 0;
    }
  },

  // 1 when stored; 0 (with the browser's reason in `whyPtr`, 256 bytes) when the browser refuses.
  lodestar_storage_set: function(keyPtr, valuePtr, whyPtr) {
    try {
      window.localStorage.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr));
      return 1;
    } catch (e) {
      stringToUTF8(String(e), whyPtr, 256);
      return 0;
    }
  },

  lodestar_storage_remove: function(keyPtr) {
    try {
      window.localStorage.removeItem(UTF8ToString(keyPtr));
    } catch (e) {
    }
  },
});
