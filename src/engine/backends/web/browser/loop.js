// The page's frame loop. The game draws at the browser's animation frames; a picture that stands
// still rests the page (a timer instead of the next animation frame, cut short by any input), and a
// hidden page gets one frame to take note (the game pauses its play, the sound stops) and then none
// until it is seen again.
mergeInto(LibraryManager.library, {
  $LodestarLoop__deps: ['$LodestarBrowser', '$LodestarBack'],
  $LodestarLoop: {
    animationFrame: null,
    timer: null,
    ended: false,
    tick: function() {
      var L = LodestarLoop;
      L.animationFrame = null;
      L.timer = null;
      var rest = Module['_lodestar_frame']();
      LodestarBack.afterFrame();
      if (rest < 0) {
        L.ended = true;
        return;
      }
      if (document.visibilityState === 'hidden') return;
      if (rest > 0) L.timer = setTimeout(L.tick, rest * 1000);
      else L.next();
    },
    next: function() {
      var L = LodestarLoop;
      if (L.ended || L.animationFrame !== null) return;
      if (L.timer !== null) {
        clearTimeout(L.timer);
        L.timer = null;
      }
      L.animationFrame = requestAnimationFrame(L.tick);
    },
    stop: function() {
      var L = LodestarLoop;
      if (L.animationFrame !== null) cancelAnimationFrame(L.animationFrame);
      if (L.timer !== null) clearTimeout(L.timer);
      L.animationFrame = L.timer = null;
    },
    visibility: function() {
      var B = LodestarBrowser, L = LodestarLoop;
      var hidden = document.visibilityState === 'hidden';
      if (hidden === B.away || L.ended) return;
      B.away = hidden;
      B.events.push([hidden ? 5 : 6, 0, 0]);
      L.stop();
      if (hidden) L.tick();  // the frame that pauses the play and stops the sound, drawn by nobody
      else L.next();
    },
  },

  lodestar_loop_start__deps: ['$LodestarLoop', '$LodestarBrowser'],
  lodestar_loop_start: function() {
    var L = LodestarLoop;
    LodestarBrowser.onEvent = L.next;
    document.addEventListener('visibilitychange', L.visibility);
    // A page put away into the browser's page cache is hidden first; one coming out of it is seen.
    window.addEventListener('pagehide', L.visibility);
    window.addEventListener('pageshow', L.visibility);
    if (document.visibilityState === 'hidden') L.visibility();
    else L.next();
  },

  lodestar_loop_wake__deps: ['$LodestarLoop'],
  lodestar_loop_wake: function() {
    LodestarLoop.next();
  },
});
