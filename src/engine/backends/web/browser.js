// The browser's side of the web backend: images and text drawn by the browser into textures of the
// WebGL context, pointer and back-key events, Web Audio, local storage and opening pages. The C++
// side (WebCanvas, WebGlRenderer, WebAudio, WebStorage) calls these functions; they keep their
// state in $LodestarBrowser.
mergeInto(LibraryManager.library, {
  $LodestarBrowser: {
    images: {},           // file path -> {img, state: 'loading' | 'ready' | 'failed', why}
    pendingAssets: 0,     // images and the font still being read
    totalAssets: 0,
    fontFamily: 'sans-serif',
    fontAscent: 0.8,      // per pixel of font size
    fontDescent: 0.2,
    scratch: null,        // the 2D canvas that images and texts are drawn in before upload
    events: [],           // [kind, x, y]: 1 down, 2 move, 3 up, 4 back
    activePointer: null,  // the pointer that went down first owns the game's pointer until it goes up
    audio: null,          // {ctx, dir, buffers: {clip: AudioBuffer | null}, voices: {id: voice}}
    canvas: function() {
      return Module['canvas'] || document.getElementById('canvas');
    },
    assetStarted: function() {
      LodestarBrowser.pendingAssets++;
      LodestarBrowser.totalAssets++;
    },
    assetDone: function() {
      LodestarBrowser.pendingAssets--;
    },
    context2d: function(width, height) {
      if (!LodestarBrowser.scratch) LodestarBrowser.scratch = document.createElement('canvas');
      var c = LodestarBrowser.scratch;
      c.width = width;  // resizing also clears it and resets its state
      c.height = height;
      return c.getContext('2d');
    },
    // Uploads the scratch canvas as a new texture of the WebGL context; returns its GL name.
    upload: function() {
      var gl = GLctx;
      var texture = gl.createTexture();
      if (!texture) return 0;
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, LodestarBrowser.scratch);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      var id = GL.getNewId(GL.textures);
      texture.name = id;
      GL.textures[id] = texture;
      return id;
    },
    pushEvent: function(kind, clientX, clientY) {
      var c = LodestarBrowser.canvas();
      var rect = c.getBoundingClientRect();
      var sx = rect.width > 0 ? c.width / rect.width : 1;
      var sy = rect.height > 0 ? c.height / rect.height : 1;
      LodestarBrowser.events.push([kind, (clientX - rect.left) * sx, (clientY - rect.top) * sy]);
    },
    unlockAudio: function() {
      var a = LodestarBrowser.audio;
      if (a && a.ctx.state !== 'running') a.ctx.resume();
    },
    startVoice: function(voice) {
      var a = LodestarBrowser.audio;
      var buffer = a.buffers[voice.clip];
      if (!buffer || voice.source) return;
      var source = a.ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = voice.loop;
      source.connect(voice.gain);
      source.start();
      voice.source = source;
    },
  },

  // ---- images and text

  // Starts reading an image file (SVG or PNG) of the file system into a browser image.
  lodestar_image_prepare__deps: ['$LodestarBrowser'],
  lodestar_image_prepare: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    if (LodestarBrowser.images[path]) return;
    var entry = {img: new Image(), state: 'loading', why: ''};
    LodestarBrowser.images[path] = entry;
    var data;
    try {
      data = FS.readFile(path);
    } catch (e) {
      entry.state = 'failed';
      entry.why = 'cannot read the file';
      return;
    }
    var type = /\.svg$/i.test(path) ? 'image/svg+xml' : 'image/png';
    var url = URL.createObjectURL(new Blob([data], {type: type}));
    LodestarBrowser.assetStarted();
    entry.img.onload = function() {
      entry.state = entry.img.naturalWidth > 0 && entry.img.naturalHeight > 0 ? 'ready' : 'failed';
      if (entry.state === 'failed') entry.why = 'the image has no size';
      URL.revokeObjectURL(url);
      LodestarBrowser.assetDone();
    };
    entry.img.onerror = function() {
      entry.state = 'failed';
      entry.why = 'the browser cannot decode it';
      URL.revokeObjectURL(url);
      LodestarBrowser.assetDone();
    };
    entry.img.src = url;
  },

  // 1 ready (size written), 0 still loading, -1 failed (reason written to `whyPtr`, 128 bytes).
  lodestar_image_size__deps: ['$LodestarBrowser'],
  lodestar_image_size: function(pathPtr, widthPtr, heightPtr, whyPtr) {
    var entry = LodestarBrowser.images[UTF8ToString(pathPtr)];
    if (!entry || entry.state === 'loading') return 0;
    if (entry.state === 'failed') {
      stringToUTF8(entry.why, whyPtr, 128);
      return -1;
    }
    HEAP32[widthPtr >> 2] = entry.img.naturalWidth;
    HEAP32[heightPtr >> 2] = entry.img.naturalHeight;
    return 1;
  },

  // Draws a ready image at width x height pixels into a new texture; 0 when it cannot.
  lodestar_image_texture__deps: ['$LodestarBrowser'],
  lodestar_image_texture: function(pathPtr, width, height) {
    var entry = LodestarBrowser.images[UTF8ToString(pathPtr)];
    if (!entry || entry.state !== 'ready') return 0;
    var ctx = LodestarBrowser.context2d(width, height);
    ctx.drawImage(entry.img, 0, 0, width, height);
    return LodestarBrowser.upload();
  },

  // Loads the game's font from the file system; until it is ready (or if it fails) texts use the
  // browser's sans-serif.
  lodestar_font_prepare__deps: ['$LodestarBrowser'],
  lodestar_font_prepare: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    var measure = function() {
      var ctx = LodestarBrowser.context2d(8, 8);
      ctx.font = '100px ' + LodestarBrowser.fontFamily;
      var m = ctx.measureText('Hg');
      if (m.fontBoundingBoxAscent > 0) {
        LodestarBrowser.fontAscent = m.fontBoundingBoxAscent / 100;
        LodestarBrowser.fontDescent = m.fontBoundingBoxDescent / 100;
      }
    };
    if (typeof FontFace === 'undefined') {
      measure();
      return;
    }
    var data;
    try {
      data = FS.readFile(path);
    } catch (e) {
      err('[error] text: cannot read the font ' + path + '; using the browser\'s sans-serif');
      measure();
      return;
    }
    LodestarBrowser.assetStarted();
    var face = new FontFace('LodestarGame', data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
    face.load().then(function(loaded) {
      document.fonts.add(loaded);
      LodestarBrowser.fontFamily = '"LodestarGame", sans-serif';
      measure();
      LodestarBrowser.assetDone();
    }, function(e) {
      err('[error] text: cannot open the font ' + path + ': ' + e + '; using the browser\'s sans-serif');
      measure();
      LodestarBrowser.assetDone();
    });
  },

  // The font's line height per pixel of font size.
  lodestar_font_line_height__deps: ['$LodestarBrowser'],
  lodestar_font_line_height: function() {
    return LodestarBrowser.fontAscent + LodestarBrowser.fontDescent;
  },

  // Draws `text` (lines split at \n, aligned -1 left, 0 centre, 1 right) in white at `size` pixels
  // into a new texture. Writes four numbers to `metricsPtr`: the texture's width and height, one
  // line's height, and the blank margin left and right of the text (room for glyphs that reach
  // past their advance). 0 when there is nothing to draw.
  lodestar_text_texture__deps: ['$LodestarBrowser'],
  lodestar_text_texture: function(textPtr, size, align, metricsPtr) {
    var lines = UTF8ToString(textPtr).split('\n');
    var font = size + 'px ' + LodestarBrowser.fontFamily;
    var ctx = LodestarBrowser.context2d(8, 8);
    ctx.font = font;
    var widths = lines.map(function(line) { return ctx.measureText(line).width; });
    var ascent = LodestarBrowser.fontAscent * size;
    var lineHeight = Math.ceil((LodestarBrowser.fontAscent + LodestarBrowser.fontDescent) * size);
    var pad = Math.ceil(size * 0.06);
    var textWidth = Math.ceil(Math.max.apply(null, widths));
    var width = textWidth + 2 * pad;
    var height = lineHeight * lines.length;
    if (textWidth <= 0 || height <= 0) return 0;
    ctx = LodestarBrowser.context2d(width, height);
    ctx.font = font;
    ctx.fillStyle = '#ffffff';
    ctx.textBaseline = 'alphabetic';
    lines.forEach(function(line, i) {
      var x = align < 0 ? pad : align > 0 ? width - pad - widths[i] : (width - widths[i]) / 2;
      ctx.fillText(line, x, i * lineHeight + ascent);
    });
    HEAP32[metricsPtr >> 2] = width;
    HEAP32[(metricsPtr >> 2) + 1] = height;
    HEAP32[(metricsPtr >> 2) + 2] = lineHeight;
    HEAP32[(metricsPtr >> 2) + 3] = pad;
    return LodestarBrowser.upload();
  },

  // Images and the font still being read, and how many were asked for.
  lodestar_assets_pending__deps: ['$LodestarBrowser'],
  lodestar_assets_pending: function(totalPtr) {
    HEAP32[totalPtr >> 2] = LodestarBrowser.totalAssets;
    return LodestarBrowser.pendingAssets;
  },

  // ---- the canvas, the pointer and the back key

  // Sizes the canvas to its place on the page in device pixels, now and whenever that changes, and
  // starts listening to pointers, the Escape key and the browser's back button.
  lodestar_canvas_start__deps: ['$LodestarBrowser'],
  lodestar_canvas_start: function(maxDensity) {
    var c = LodestarBrowser.canvas();
    var fit = function() {
      var dpr = Math.min(window.devicePixelRatio || 1, maxDensity);
      var rect = c.getBoundingClientRect();
      var w = Math.max(1, Math.round(rect.width * dpr));
      var h = Math.max(1, Math.round(rect.height * dpr));
      if (c.width !== w || c.height !== h) {
        c.width = w;
        c.height = h;
      }
    };
    fit();
    window.addEventListener('resize', fit);
    window.addEventListener('orientationchange', fit);
    if (window.ResizeObserver) new ResizeObserver(fit).observe(c);

    var B = LodestarBrowser;
    c.addEventListener('pointerdown', function(e) {
      B.unlockAudio();
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      e.preventDefault();
      if (B.activePointer !== null) return;
      B.activePointer = e.pointerId;
      try { c.setPointerCapture(e.pointerId); } catch (ignored) {}
      B.pushEvent(1, e.clientX, e.clientY);
    });
    c.addEventListener('pointermove', function(e) {
      if (e.pointerId === B.activePointer || (B.activePointer === null && e.pointerType === 'mouse'))
        B.pushEvent(2, e.clientX, e.clientY);
    });
    var up = function(e) {
      B.unlockAudio();
      if (e.pointerId !== B.activePointer) return;
      B.activePointer = null;
      B.pushEvent(3, e.clientX, e.clientY);
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    c.addEventListener('touchend', function() { B.unlockAudio(); });
    window.addEventListener('keydown', function(e) {
      B.unlockAudio();
      if (e.key === 'Escape' && !e.repeat) {
        e.preventDefault();
        B.events.push([4, 0, 0]);
      }
    });
    // The browser's back button (a phone's back gesture) is the back key: one history entry of our
    // own is kept above the page, and going back from it is taken as a press.
    if (window.history && history.pushState) {
      history.pushState({lodestar: true}, '');
      window.addEventListener('popstate', function() {
        B.events.push([4, 0, 0]);
        history.pushState({lodestar: true}, '');
      });
    }
  },

  // Writes the canvas size in device pixels.
  lodestar_canvas_size__deps: ['$LodestarBrowser'],
  lodestar_canvas_size: function(widthPtr, heightPtr) {
    var c = LodestarBrowser.canvas();
    HEAP32[widthPtr >> 2] = c.width;
    HEAP32[heightPtr >> 2] = c.height;
  },

  // The next pointer or back event (canvas pixels), or 0 when there is none.
  lodestar_input_next__deps: ['$LodestarBrowser'],
  lodestar_input_next: function(xPtr, yPtr) {
    var e = LodestarBrowser.events.shift();
    if (!e) return 0;
    HEAPF32[xPtr >> 2] = e[1];
    HEAPF32[yPtr >> 2] = e[2];
    return e[0];
  },

  // ---- sound

  // Starts Web Audio and decodes every clip in `dir` (.ogg, else .wav). The context starts once
  // the player first touches, clicks or types, as browsers ask.
  lodestar_audio_start__deps: ['$LodestarBrowser'],
  lodestar_audio_start: function(dirPtr) {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    var dir = UTF8ToString(dirPtr);
    var a = {ctx: new Ctx(), dir: dir, buffers: {}, voices: {}, nextVoice: 1};
    LodestarBrowser.audio = a;
    // For the page and its test: whether sound runs, and which clips are ready.
    Module['lodestarAudio'] = function() {
      var clips = Object.keys(a.buffers);
      return {state: a.ctx.state, clips: clips.length, decoded: clips.filter(function(c) { return a.buffers[c]; }).length};
    };
    var names;
    try {
      names = FS.readdir(dir);
    } catch (e) {
      err('[error] sound: no folder ' + dir + '; playing silently');
      return 1;
    }
    var byClip = {};
    names.forEach(function(name) {
      var m = /^(.*)\.(ogg|wav)$/i.exec(name);
      if (m && (!byClip[m[1]] || m[2].toLowerCase() === 'ogg')) byClip[m[1]] = name;
    });
    Object.keys(byClip).forEach(function(clip) {
      var bytes = FS.readFile(dir + '/' + byClip[clip]);
      a.buffers[clip] = null;
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      new Promise(function(resolve, reject) { a.ctx.decodeAudioData(copy, resolve, reject); }).then(function(buffer) {
        a.buffers[clip] = buffer;
        Object.keys(a.voices).forEach(function(id) {
          if (a.voices[id].clip === clip) LodestarBrowser.startVoice(a.voices[id]);
        });
      }, function(e) {
        err('[error] sound: clip "' + clip + '" (' + dir + '/' + byClip[clip] + ') cannot be decoded: ' + e +
            '; it is not played');
      });
    });
    return 1;
  },

  lodestar_audio_play__deps: ['$LodestarBrowser'],
  lodestar_audio_play: function(clipPtr, volume) {
    var a = LodestarBrowser.audio;
    if (!a || a.ctx.state !== 'running') return;  // a sound from before the first touch is skipped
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
  // an unknown clip.
  lodestar_audio_loop__deps: ['$LodestarBrowser'],
  lodestar_audio_loop: function(clipPtr, volume, loop) {
    var a = LodestarBrowser.audio;
    var clip = UTF8ToString(clipPtr);
    if (!a || !(clip in a.buffers)) return -1;
    var gain = a.ctx.createGain();
    gain.gain.value = volume;
    gain.connect(a.ctx.destination);
    var id = a.nextVoice++;
    var voice = {clip: clip, gain: gain, volume: volume, loop: !!loop, source: null};
    a.voices[id] = voice;
    LodestarBrowser.startVoice(voice);
    return id;
  },

  lodestar_audio_mute__deps: ['$LodestarBrowser'],
  lodestar_audio_mute: function(id, muted) {
    var a = LodestarBrowser.audio;
    var voice = a && a.voices[id];
    if (voice) voice.gain.gain.value = muted ? 0 : voice.volume;
  },

  lodestar_audio_stop__deps: ['$LodestarBrowser'],
  lodestar_audio_stop: function(id) {
    var a = LodestarBrowser.audio;
    var voice = a && a.voices[id];
    if (!voice) return;
    if (voice.source) voice.source.stop();
    voice.gain.disconnect();
    delete a.voices[id];
  },

  // ---- web downloads: fetch, within the limits the engine gives; answers wait in a queue that the
  // game takes from between frames. Images must be PNG or JPEG; they are decoded by the browser and
  // handed over as RGBA pixels, scaled down to `keptSide` at most.

  lodestar_fetch_start__deps: ['$LodestarBrowser'],
  lodestar_fetch_start: function(id, urlPtr, isImage, maxBytes, maxSide, keptSide, totalSeconds) {
    var B = LodestarBrowser;
    B.downloads = B.downloads || {pending: {}, done: []};
    var url = UTF8ToString(urlPtr);
    var ctrl = new AbortController();
    var timer = setTimeout(function() { ctrl.abort(); }, totalSeconds * 1000);
    var entry = {ctrl: ctrl, cancelled: false};
    B.downloads.pending[id] = entry;
    var finish = function(result) {
      clearTimeout(timer);
      delete B.downloads.pending[id];
      if (entry.cancelled) return;
      result.id = id;
      B.downloads.done.push(result);
    };
    var read = function(response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      var declared = Number(response.headers.get('Content-Length'));
      if (declared > maxBytes) throw new Error('larger than ' + maxBytes + ' bytes');
      var reader = response.body.getReader();
      var chunks = [], total = 0;
      var next = function() {
        return reader.read().then(function(part) {
          if (part.done) return;
          total += part.value.length;
          if (total > maxBytes) {
            entry.refused = 'larger than ' + maxBytes + ' bytes';
            ctrl.abort();
            throw new Error(entry.refused);
          }
          chunks.push(part.value);
          return next();
        });
      };
      return next().then(function() {
        var bytes = new Uint8Array(total), at = 0;
        chunks.forEach(function(c) { bytes.set(c, at); at += c.length; });
        return bytes;
      });
    };
    var decodeImage = function(bytes) {
      var png = bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47;
      var jpeg = bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;
      if (!png && !jpeg) throw new Error('not a PNG or JPEG image');
      return createImageBitmap(new Blob([bytes])).then(function(bitmap) {
        if (bitmap.width > maxSide || bitmap.height > maxSide)
          throw new Error('the image is ' + bitmap.width + ' x ' + bitmap.height + ' pixels; at most ' + maxSide +
                          ' x ' + maxSide + ' are accepted');
        var scale = Math.min(1, keptSide / Math.max(bitmap.width, bitmap.height));
        var w = Math.max(1, Math.round(bitmap.width * scale)), h = Math.max(1, Math.round(bitmap.height * scale));
        var ctx = document.createElement('canvas').getContext('2d');
        ctx.canvas.width = w;
        ctx.canvas.height = h;
        ctx.drawImage(bitmap, 0, 0, w, h);
        return {width: w, height: h, rgba: ctx.getImageData(0, 0, w, h).data};
      });
    };
    fetch(url, {signal: ctrl.signal, credentials: 'omit', redirect: 'follow'})
      .then(read)
      .then(function(bytes) {
        if (!isImage) return {text: new TextDecoder('utf-8').decode(bytes)};
        return decodeImage(bytes).then(function(image) { return {image: image}; });
      })
      .then(finish, function(e) {
        var why = entry.refused || (ctrl.signal.aborted ? 'no answer within ' + totalSeconds + ' s' : (e && e.message) || String(e));
        finish({error: url + ': ' + why});
      });
  },

  lodestar_fetch_cancel__deps: ['$LodestarBrowser'],
  lodestar_fetch_cancel: function(id) {
    var d = LodestarBrowser.downloads;
    var entry = d && d.pending[id];
    if (!entry) return;
    entry.cancelled = true;
    entry.ctrl.abort();
  },

  // The first finished download: its id, and the sizes of what lodestar_fetch_take will copy (a text
  // or error of `bytesPtr` bytes; an image of width x height pixels). -1 when none has finished.
  lodestar_fetch_peek__deps: ['$LodestarBrowser'],
  lodestar_fetch_peek: function(failedPtr, bytesPtr, widthPtr, heightPtr) {
    var d = LodestarBrowser.downloads;
    var r = d && d.done[0];
    if (!r) return -1;
    var text = r.error !== undefined ? r.error : r.text || '';
    HEAP32[failedPtr >> 2] = r.error !== undefined ? 1 : 0;
    HEAP32[bytesPtr >> 2] = lengthBytesUTF8(text);
    HEAP32[widthPtr >> 2] = r.image ? r.image.width : 0;
    HEAP32[heightPtr >> 2] = r.image ? r.image.height : 0;
    return r.id;
  },

  // Copies the first finished download into `textPtr` (bytes + 1) and `rgbaPtr`, and drops it.
  lodestar_fetch_take__deps: ['$LodestarBrowser'],
  lodestar_fetch_take: function(textPtr, textSize, rgbaPtr) {
    var r = LodestarBrowser.downloads.done.shift();
    stringToUTF8(r.error !== undefined ? r.error : r.text || '', textPtr, textSize);
    if (r.image && rgbaPtr) HEAPU8.set(r.image.rgba, rgbaPtr);
  },

  // ---- storage: the page's local storage, which outlives reloads and restarts of the browser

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

  // ---- the page

  // Opens an address in a new tab, without giving that page a hold on ours; 0 when refused.
  lodestar_open_url: function(urlPtr) {
    var opened = window.open(UTF8ToString(urlPtr), '_blank', 'noopener,noreferrer');
    return opened === null ? 0 : 1;
  },

  // Loading progress for the page's own loading screen (see the page's lodestarLoading).
  lodestar_page_progress: function(textPtr, fraction) {
    if (window.lodestarPage) window.lodestarPage.progress(UTF8ToString(textPtr), fraction);
  },

  // Called after every frame drawn: the page hides its loading screen at the first, and keeps the
  // figures the browser test reads.
  lodestar_page_frame: function() {
    if (window.lodestarPage) window.lodestarPage.frame();
  },

  // The game has ended: the player quit from its menu (`whyPtr` empty), or it failed.
  lodestar_page_ended: function(whyPtr) {
    if (window.lodestarPage) window.lodestarPage.ended(UTF8ToString(whyPtr));
  },
});
