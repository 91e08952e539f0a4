// Sound through Web Audio (WebAudio.cpp on the C++ side). The clips come in a data package of
// their own after the first frame, in the encoding this browser plays (Ogg Vorbis or MP3, the
// page chooses); each is decoded as soon as it is there. The context starts once the player first
// touches, clicks or types, as browsers ask, and stands still while the page is hidden.
mergeInto(LibraryManager.library, {
  $LodestarAudio__deps: ['$LodestarBrowser'],
  $LodestarAudio: {
    ctx: null,
    dir: '',
    buffers: {},          // clip -> AudioBuffer, or null while it is decoded
    voices: {},           // id -> {clip, gain, volume, loop, source}
    nextVoice: 1,
    unlocked: false,      // the player has touched the page: the context may run
    suspended: false,     // the game asked for silence (the page is hidden)
    unlock: function() {
      var a = LodestarAudio;
      if (!a.ctx || a.suspended) return;
      a.unlocked = true;
      if (a.ctx.state !== 'running') a.ctx.resume();
    },
    startVoice: function(voice) {
      var a = LodestarAudio;
      var buffer = a.buffers[voice.clip];
      if (!buffer || voice.source) return;
      var source = a.ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = voice.loop;
      source.connect(voice.gain);
      source.start();
      voice.source = source;
    },
    // Decodes the clips of the sounds folder that are new since the last look.
    scan: function() {
      var a = LodestarAudio;
      var names;
      try {
        names = FS.readdir(a.dir);
      } catch (e) {
        names = [];
      }
      var byClip = {};
      names.forEach(function(name) {
        var m = /^(.*)\.(ogg|mp3|wav)$/i.exec(name);
        if (m && !(m[1] in a.buffers) && (!byClip[m[1]] || !/wav/i.test(m[2]))) byClip[m[1]] = name;
      });
      Object.keys(byClip).forEach(function(clip) {
        var file = a.dir + '/' + byClip[clip];
        var bytes = FS.readFile(file);
        a.buffers[clip] = null;
        var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        new Promise(function(resolve, reject) { a.ctx.decodeAudioData(copy, resolve, reject); }).then(function(buffer) {
          a.buffers[clip] = buffer;
          Object.keys(a.voices).forEach(function(id) {
            if (a.voices[id].clip === clip) LodestarAudio.startVoice(a.voices[id]);
          });
        }, function(e) {
          err('[error] sound: clip "' + clip + '" (' + file + ') cannot be decoded: ' + e + '; it is not played');
        });
      });
      if (LodestarBrowser.packagesPending() > 0) return;
      // Every package is here: a voice of a clip that never came is said once.
      Object.keys(a.voices).forEach(function(id) {
        var voice = a.voices[id];
        if (voice.clip in a.buffers || voice.told) return;
        voice.told = true;
        err('[error] sound: clip "' + voice.clip + '" has no file; it is not played');
      });
    },
  },

  lodestar_audio_start__deps: ['$LodestarAudio', '$LodestarBrowser'],
  lodestar_audio_start: function(dirPtr) {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    var a = LodestarAudio;
    a.ctx = new Ctx();
    a.dir = UTF8ToString(dirPtr);
    // For the page and its test: whether sound runs, and which clips are ready.
    Module['lodestarAudio'] = function() {
      var clips = Object.keys(a.buffers);
      var decoded = clips.filter(function(c) { return a.buffers[c]; });
      return {state: a.ctx.state, clips: clips.length, decoded: decoded.length};
    };
    LodestarBrowser.onPackage.push(a.scan);
    a.scan();
    return 1;
  },

  lodestar_audio_play__deps: ['$LodestarAudio'],
  lodestar_audio_play: function(clipPtr, volume) {
    var a = LodestarAudio;
    if (a.ctx.state !== 'running') return;  // before the first touch, or while the page is hidden
    var buffer = a.buffers[UTF8ToString(clipPtr)];
    if (!buffer) return;
    var gain = a.ctx.createGain();
    gain.gain.value = volume;
    gain.connect(a.ctx.destination);
    var source = a.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(gain);
    source.onended = function() { gain.disconnect(); };
    source.start();
  },

  // A voice that starts as soon as its clip is decoded (and plays once the context runs); -1 for
  // a clip that has no file, once every data package is here.
  lodestar_audio_loop__deps: ['$LodestarAudio', '$LodestarBrowser'],
  lodestar_audio_loop: function(clipPtr, volume, loop) {
    var a = LodestarAudio;
    var clip = UTF8ToString(clipPtr);
    if (!(clip in a.buffers) && LodestarBrowser.packagesPending() === 0) return -1;
    var gain = a.ctx.createGain();
    gain.gain.value = volume;
    gain.connect(a.ctx.destination);
    var id = a.nextVoice++;
    var voice = {clip: clip, gain: gain, volume: volume, loop: !!loop, source: null};
    a.voices[id] = voice;
    LodestarAudio.startVoice(voice);
    return id;
  },

  lodestar_audio_mute__deps: ['$LodestarAudio'],
  lodestar_audio_mute: function(id, muted) {
    var voice = LodestarAudio.voices[id];
    if (voice) voice.gain.gain.value = muted ? 0 : voice.volume;
  },

  lodestar_audio_stop__deps: ['$LodestarAudio'],
  lodestar_audio_stop: function(id) {
    var a = LodestarAudio;
    var voice = a.voices[id];
    if (!voice) return;
    if (voice.source) voice.source.stop();
    voice.gain.disconnect();
    delete a.voices[id];
  },

  // While the page is hidden the context stands still: the music goes on from there when it is seen.
  lodestar_audio_suspend__deps: ['$LodestarAudio'],
  lodestar_audio_suspend: function(suspended) {
    var a = LodestarAudio;
    a.suspended = !!suspended;
    if (a.suspended) a.ctx.suspend();
    else if (a.unlocked) a.ctx.resume();
  },
});
