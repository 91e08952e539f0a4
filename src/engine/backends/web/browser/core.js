// The browser's side of the web backend, shared by its parts (art.js, input.js, loop.js, audio.js,
// fetch.js, storage.js): the canvas, the queue of input events the game takes between frames, and
// what happens when a data package has come (packages.js mounts them).
mergeInto(LibraryManager.library, {
  $LodestarBrowser: {
    events: [],           // [kind, x, y]: 1 down, 2 move, 3 up, 4 back, 5 page hidden, 6 page seen
    away: false,          // the page is hidden
    onEvent: null,        // the loop's wake-up (loop.js)
    onPackage: [],        // what to do when a data package has been mounted
    canvas: function() {
      return Module['canvas'] || document.getElementById('canvas');
    },
    push: function(event) {
      LodestarBrowser.events.push(event);
      if (LodestarBrowser.onEvent) LodestarBrowser.onEvent();
    },
    pushPointer: function(kind, clientX, clientY) {
      var c = LodestarBrowser.canvas();
      var rect = c.getBoundingClientRect();
      var sx = rect.width > 0 ? c.width / rect.width : 1;
      var sy = rect.height > 0 ? c.height / rect.height : 1;
      LodestarBrowser.push([kind, (clientX - rect.left) * sx, (clientY - rect.top) * sy]);
    },
    // Data packages still on their way (the page's loader counts them); until they are all here, a
    // file missing from the file system may yet come.
    packagesPending: function() {
      var loader = Module['lodestarLoader'];
      return loader ? loader.pending() : 0;
    },
    packageMounted: function() {
      LodestarBrowser.onPackage.forEach(function(f) { f(); });
    },
  },
});
