// The page around the game (index.html's lodestarPage): its loading screen, its end screen, the
// figures the browser test reads, and pages opened from the game.
mergeInto(LibraryManager.library, {
  // Opens an address in a new tab, without giving that page a hold on ours; 0 when refused.
  lodestar_open_url: function(urlPtr) {
    var opened = window.open(UTF8ToString(urlPtr), '_blank', 'noopener,noreferrer');
    return opened === null ? 0 : 1;
  },

  // Loading progress of the art for the page's loading screen.
  lodestar_page_progress: function(textPtr, fraction) {
    if (window.lodestarPage) window.lodestarPage.progress(UTF8ToString(textPtr), fraction);
  },

  // After every frame drawn: the page hides its loading screen at the first, and keeps the figures
  // the browser test reads (`waiting`: sprites left out, their art still on its way).
  lodestar_page_frame: function(waiting) {
    if (window.lodestarPage) window.lodestarPage.frame(waiting);
  },

  // A scene has loaded: the page keeps when each was first drawn whole, for the browser test.
  lodestar_page_scene: function(namePtr) {
    if (window.lodestarPage) window.lodestarPage.scene(UTF8ToString(namePtr));
  },

  // The game has failed (`whyPtr` says how).
  lodestar_page_ended: function(whyPtr) {
    if (window.lodestarPage) window.lodestarPage.ended(UTF8ToString(whyPtr));
  },
});
