// The canvas, the pointer and the back key: the canvas sized to its place on the page in device
// pixels; pointers, the Escape key and the browser's back button queued as events for the game.
mergeInto(LibraryManager.library, {
  // The browser's back button (a phone's back gesture) is the back key: one history entry of our
  // own is kept above the page, and going back from it is taken as a press. When the game would
  // quit (the back key on its home menu), the page goes back as the button would have without the
  // game: to the page before, or nowhere when there is none.
  $LodestarBack__deps: ['$LodestarBrowser'],
  $LodestarBack: {
    fromHistory: false,   // the last back came from the history: the page stands on its own entry
    leaving: false,
    ours: function() {
      return !!(history.state && history.state.lodestar);
    },
    keepEntry: function() {
      if (!LodestarBack.ours()) history.pushState({lodestar: true}, '');
    },
    start: function() {
      if (!window.history || !history.pushState) return;
      LodestarBack.keepEntry();  // a reload stands on it already
      window.addEventListener('popstate', function() {
        if (LodestarBack.leaving) return;
        LodestarBack.fromHistory = true;
        LodestarBrowser.push([4, 0, 0]);
      });
      // Back from another page into ours out of the browser's page cache: our entry is gone.
      window.addEventListener('pageshow', function(e) {
        if (!e.persisted) return;
        LodestarBack.leaving = false;
        LodestarBack.fromHistory = false;
        LodestarBack.keepEntry();
      });
    },
    // After the frame that saw a back from the history: the game took it, so our entry returns.
    afterFrame: function() {
      if (!LodestarBack.fromHistory || LodestarBack.leaving) return;
      LodestarBack.fromHistory = false;
      LodestarBack.keepEntry();
    },
    leave: function() {
      if (!window.history || LodestarBack.leaving) return;
      LodestarBack.leaving = true;
      var steps = LodestarBack.ours() ? 2 : 1;  // Escape leaves from our entry, the button from below it
      LodestarBack.fromHistory = false;
      history.go(-steps);
      // No page before ours: the browser stays, and so does the game, on its home menu.
      setTimeout(function() {
        if (document.visibilityState !== 'visible') return;
        LodestarBack.leaving = false;
        LodestarBack.keepEntry();
      }, 1000);
    },
  },

  // Sizes the canvas to its place on the page in device pixels, now and whenever that changes, and
  // starts listening to pointers, the Escape key and the browser's back button.
  lodestar_canvas_start__deps: ['$LodestarBrowser', '$LodestarBack', '$LodestarAudio'],
  lodestar_canvas_start: function(maxDensity) {
    var B = LodestarBrowser;
    var c = B.canvas();
    var fit = function() {
      var dpr = Math.min(window.devicePixelRatio || 1, maxDensity);
      var rect = c.getBoundingClientRect();
      var w = Math.max(1, Math.round(rect.width * dpr));
      var h = Math.max(1, Math.round(rect.height * dpr));
      if (c.width !== w || c.height !== h) {
        c.width = w;
        c.height = h;
        if (B.onEvent) B.onEvent();  // the cleared canvas is drawn again at once
      }
    };
    fit();
    window.addEventListener('resize', fit);
    window.addEventListener('orientationchange', fit);
    if (window.ResizeObserver) new ResizeObserver(fit).observe(c);

    var activePointer = null;  // the pointer that went down first owns the game's pointer until it goes up
    c.addEventListener('pointerdown', function(e) {
      LodestarAudio.unlock();
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      e.preventDefault();
      if (activePointer !== null) return;
      activePointer = e.pointerId;
      try { c.setPointerCapture(e.pointerId); } catch (ignored) {}
      B.pushPointer(1, e.clientX, e.clientY);
    });
    c.addEventListener('pointermove', function(e) {
      if (e.pointerId === activePointer || (activePointer === null && e.pointerType === 'mouse'))
        B.pushPointer(2, e.clientX, e.clientY);
    });
    var up = function(e) {
      LodestarAudio.unlock();
      if (e.pointerId !== activePointer) return;
      activePointer = null;
      B.pushPointer(3, e.clientX, e.clientY);
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    c.addEventListener('touchend', function() { LodestarAudio.unlock(); });
    window.addEventListener('keydown', function(e) {
      LodestarAudio.unlock();
      if (e.key === 'Escape' && !e.repeat) {
        e.preventDefault();
        B.push([4, 0, 0]);
      }
    });
    LodestarBack.start();
  },

  // Writes the canvas size in device pixels.
  lodestar_canvas_size__deps: ['$LodestarBrowser'],
  lodestar_canvas_size: function(widthPtr, heightPtr) {
    var c = LodestarBrowser.canvas();
    HEAP32[widthPtr >> 2] = c.width;
    HEAP32[heightPtr >> 2] = c.height;
  },

  // The next pointer, back or page event (canvas pixels), or 0 when there is none.
  lodestar_input_next__deps: ['$LodestarBrowser'],
  lodestar_input_next: function(xPtr, yPtr) {
    var e = LodestarBrowser.events.shift();
    if (!e) return 0;
    HEAPF32[xPtr >> 2] = e[1];
    HEAPF32[yPtr >> 2] = e[2];
    return e[0];
  },

  lodestar_page_leave__deps: ['$LodestarBack'],
  lodestar_page_leave: function() {
    LodestarBack.leave();
  },
});
