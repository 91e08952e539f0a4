// The game's keys and gamepads: the arrows, Enter and Space, and gamepads through the Gamepad API
// (standard mapping: the d-pad and the left stick, south, east, Start; a direction held repeats),
// queued as events for the game like the pointer's; and the browser's languages. The Gamepad API
// tells of presses only when asked, so while a pad is connected it is asked every 16 ms, also while
// the page rests between frames (a press wakes it).
mergeInto(LibraryManager.library, {
  $LodestarKeys__deps: ['$LodestarBrowser'],
  $LodestarKeys: {
    // Key and PadButton codes of the engine (Engine.h); events [7, key] and [8, button].
    keys: {ArrowUp: 0, ArrowDown: 1, ArrowLeft: 2, ArrowRight: 3, Enter: 4, ' ': 5},
    // Standard-mapping button index -> PadButton: d-pad up, down, left, right, south, east, Start.
    buttons: {12: 0, 13: 1, 14: 2, 15: 3, 0: 4, 1: 5, 9: 6},
    held: {},        // gamepad index -> {button index: down} as last seen
    sticks: {},      // gamepad index -> the direction its left stick points (a PadButton), or -1
    repeat: null,    // {pad, code, next}: the direction held, and when it presses again (ms)
    timer: null,
    press: function(kind, code) {
      LodestarBrowser.push([kind, code, 0]);
    },
    poll: function() {
      var K = LodestarKeys, now = performance.now();
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      var any = false;
      for (var i = 0; i < pads.length; i++) {
        var pad = pads[i];
        if (!pad || !pad.connected) {
          delete K.held[i];
          delete K.sticks[i];
          if (K.repeat && K.repeat.pad === i) K.repeat = null;
          continue;
        }
        any = true;
        var was = K.held[i] || {}, is = {};
        Object.keys(K.buttons).forEach(function(b) {
          var button = pad.buttons[b];
          is[b] = !!(button && (button.pressed || button.value > 0.5));
          var code = K.buttons[b];
          if (is[b] && !was[b]) {
            K.press(8, code);
            if (code <= 3) K.repeat = {pad: i, code: code, next: now + 400};
          } else if (!is[b] && was[b] && K.repeat && K.repeat.pad === i && K.repeat.code === code) {
            K.repeat = null;
          }
        });
        K.held[i] = is;
        // The left stick past half its travel is a direction; back near the middle, none.
        var x = pad.axes[0] || 0, y = pad.axes[1] || 0, stick = K.sticks[i] === undefined ? -1 : K.sticks[i];
        var points = Math.abs(x) >= 0.5 || Math.abs(y) >= 0.5
                         ? (Math.abs(x) > Math.abs(y) ? (x < 0 ? 2 : 3) : (y < 0 ? 0 : 1))
                         : (Math.abs(x) < 0.3 && Math.abs(y) < 0.3 ? -1 : stick);
        if (points !== stick) {
          if (K.repeat && K.repeat.pad === i && K.repeat.code === stick) K.repeat = null;
          if (points >= 0) {
            K.press(8, points);
            K.repeat = {pad: i, code: points, next: now + 400};
          }
          K.sticks[i] = points;
        }
      }
      if (K.repeat && now >= K.repeat.next) {
        K.press(8, K.repeat.code);
        K.repeat.next = now + 120;
      }
      if (!any && K.timer !== null) {  // the last pad has gone
        clearInterval(K.timer);
        K.timer = null;
      }
    },
  },

  lodestar_keys_start__deps: ['$LodestarKeys'],
  lodestar_keys_start: function() {
    var K = LodestarKeys;
    window.addEventListener('keydown', function(e) {
      var code = K.keys[e.key];
      if (code === undefined || e.altKey || e.ctrlKey || e.metaKey) return;
      e.preventDefault();  // no scrolling the page
      if (e.repeat && code >= 4) return;  // a held arrow repeats; Enter and Space do not
      K.press(7, code);
    });
    var watch = function(e) {
      if (e && e.gamepad) out('[info] window: gamepad ' + e.gamepad.id + ' connected');
      if (K.timer === null) K.timer = setInterval(K.poll, 16);
    };
    window.addEventListener('gamepadconnected', watch);
    // Pads the browser already knows of (it tells of one once a button of it is pressed).
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) if (pads[i] && pads[i].connected) watch();
  },

  // The browser's languages in its order of preference, comma-separated ("de-DE,de,en"), into `out`.
  lodestar_browser_languages: function(buffer, size) {
    var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    stringToUTF8(list.join(","), buffer, size);
  },
});
