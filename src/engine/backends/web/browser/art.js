// Images and text drawn by the browser into textures of the WebGL context (SpriteTextures and
// TextTextures on the C++ side). An image whose file is in a data package still on its way waits
// for it; the first frame waits only for those being read.
mergeInto(LibraryManager.library, {
  $LodestarArt__deps: ['$LodestarBrowser'],
  $LodestarArt: {
    images: {},           // file path -> {img, state: 'waiting' | 'queued' | 'loading' | 'ready' | 'failed', why}
    pendingAssets: 0,     // images and the font being read
    totalAssets: 0,
    fontFamily: 'sans-serif',
    fontAscent: 0.8,      // per pixel of font size
    fontDescent: 0.2,
    scratch: null,        // the 2D canvas that images and texts are drawn in before upload
    watching: false,
    assetStarted: function() {
      LodestarArt.pendingAssets++;
      LodestarArt.totalAssets++;
    },
    assetDone: function() {
      LodestarArt.pendingAssets--;
    },
    context2d: function(width, height) {
      if (!LodestarArt.scratch) LodestarArt.scratch = document.createElement('canvas');
      var c = LodestarArt.scratch;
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
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, LodestarArt.scratch);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      var id = GL.getNewId(GL.textures);
      texture.name = id;
      GL.textures[id] = texture;
      return id;
    },
    // Reads the file of `entry` into its image, or leaves it waiting for its data package.
    read: function(path, entry) {
      var data;
      try {
        data = FS.readFile(path);
      } catch (e) {
        if (LodestarBrowser.packagesPending() > 0) {
          entry.state = 'waiting';
          LodestarArt.watch();
        } else {
          entry.state = 'failed';
          entry.why = 'cannot read the file';
        }
        return;
      }
      entry.state = 'loading';
      var type = /\.svg$/i.test(path) ? 'image/svg+xml' : 'image/png';
      var url = URL.createObjectURL(new Blob([data], {type: type}));
      LodestarArt.assetStarted();
      entry.img.onload = function() {
        entry.state = entry.img.naturalWidth > 0 && entry.img.naturalHeight > 0 ? 'ready' : 'failed';
        if (entry.state === 'failed') entry.why = 'the image has no size';
        URL.revokeObjectURL(url);
        LodestarArt.assetDone();
      };
      entry.img.onerror = function() {
        entry.state = 'failed';
        entry.why = 'the browser cannot decode it';
        URL.revokeObjectURL(url);
        LodestarArt.assetDone();
      };
      entry.img.src = url;
    },
    // Whether an image is one opaque colour all over (a fade's plain square): such a sprite is drawn
    // as a tinted rectangle, with no raster of its own.
    isSolid: function(img) {
      var ctx = LodestarArt.context2d(8, 8);
      ctx.drawImage(img, 0, 0, 8, 8);
      var px = ctx.getImageData(0, 0, 8, 8).data;
      for (var i = 0; i < px.length; i += 4)
        if (px[i + 3] !== 255 || px[i] !== px[0] || px[i + 1] !== px[1] || px[i + 2] !== px[2]) return false;
      return true;
    },
    // Images waiting for a package are read when one comes: a few at a time between frames (the
    // browser parses each SVG on the page's thread), those the game draws at once.
    queue: [],
    watch: function() {
      if (LodestarArt.watching) return;
      LodestarArt.watching = true;
      LodestarBrowser.onPackage.push(function() {
        var images = LodestarArt.images;
        Object.keys(images).forEach(function(path) {
          if (images[path].state === 'waiting') {
            images[path].state = 'queued';
            LodestarArt.queue.push(path);
          }
        });
        LodestarArt.readSome();
      });
    },
    readSome: function() {
      var A = LodestarArt;
      var until = performance.now() + 4;
      while (A.queue.length && performance.now() < until) {
        var path = A.queue.shift();
        if (A.images[path].state === 'queued') A.read(path, A.images[path]);
      }
      if (A.queue.length) setTimeout(A.readSome, 16);
    },
  },

  // Starts reading an image file (SVG or PNG) of the file system into a browser image.
  lodestar_image_prepare__deps: ['$LodestarArt'],
  lodestar_image_prepare: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    if (LodestarArt.images[path]) return;
    var entry = {img: new Image(), state: 'loading', why: ''};
    LodestarArt.images[path] = entry;
    LodestarArt.read(path, entry);
  },

  // 1 ready (its size written), 0 still loading or waiting, -1 failed (reason written to `whyPtr`,
  // 128 bytes).
  lodestar_image_size__deps: ['$LodestarArt'],
  lodestar_image_size: function(pathPtr, widthPtr, heightPtr, whyPtr) {
    var path = UTF8ToString(pathPtr);
    var entry = LodestarArt.images[path];
    if (entry && entry.state === 'queued') LodestarArt.read(path, entry);  // drawn now: it goes first
    if (!entry || entry.state === 'loading' || entry.state === 'waiting' || entry.state === 'queued') return 0;
    if (entry.state === 'failed') {
      stringToUTF8(entry.why, whyPtr, 128);
      return -1;
    }
    HEAP32[widthPtr >> 2] = entry.img.naturalWidth;
    HEAP32[heightPtr >> 2] = entry.img.naturalHeight;
    return 1;
  },

  // Whether a ready image is one opaque colour all over (looked at once, when first asked).
  lodestar_image_solid__deps: ['$LodestarArt'],
  lodestar_image_solid: function(pathPtr) {
    var entry = LodestarArt.images[UTF8ToString(pathPtr)];
    if (!entry || entry.state !== 'ready') return -1;
    if (entry.solid === undefined) entry.solid = LodestarArt.isSolid(entry.img);
    return entry.solid ? 1 : 0;
  },

  // Draws a ready image at width x height pixels into a new texture; 0 when it cannot.
  lodestar_image_texture__deps: ['$LodestarArt'],
  lodestar_image_texture: function(pathPtr, width, height) {
    var entry = LodestarArt.images[UTF8ToString(pathPtr)];
    if (!entry || entry.state !== 'ready') return 0;
    var ctx = LodestarArt.context2d(width, height);
    ctx.drawImage(entry.img, 0, 0, width, height);
    return LodestarArt.upload();
  },

  // Loads the game's font from the file system; until it is ready (or if it fails) texts use the
  // browser's sans-serif.
  lodestar_font_prepare__deps: ['$LodestarArt'],
  lodestar_font_prepare: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    var measure = function() {
      var ctx = LodestarArt.context2d(8, 8);
      ctx.font = '100px ' + LodestarArt.fontFamily;
      var m = ctx.measureText('Hg');
      if (m.fontBoundingBoxAscent > 0) {
        LodestarArt.fontAscent = m.fontBoundingBoxAscent / 100;
        LodestarArt.fontDescent = m.fontBoundingBoxDescent / 100;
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
    LodestarArt.assetStarted();
    var face = new FontFace('LodestarGame', data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
    face.load().then(function(loaded) {
      document.fonts.add(loaded);
      LodestarArt.fontFamily = '"LodestarGame", sans-serif';
      measure();
      LodestarArt.assetDone();
    }, function(e) {
      err('[error] text: cannot open the font ' + path + ': ' + e + '; using the browser\'s sans-serif');
      measure();
      LodestarArt.assetDone();
    });
  },

  // The font's line height per pixel of font size.
  lodestar_font_line_height__deps: ['$LodestarArt'],
  lodestar_font_line_height: function() {
    return LodestarArt.fontAscent + LodestarArt.fontDescent;
  },

  // Draws `text` (lines split at \n, aligned -1 left, 0 centre, 1 right) in white at `size` pixels
  // into a new texture. Writes four numbers to `metricsPtr`: the texture's width and height, one
  // line's height, and the blank margin left and right of the text (room for glyphs that reach
  // past their advance). 0 when there is nothing to draw.
  lodestar_text_texture__deps: ['$LodestarArt'],
  lodestar_text_texture: function(textPtr, size, align, metricsPtr) {
    var lines = UTF8ToString(textPtr).split('\n');
    var font = size + 'px ' + LodestarArt.fontFamily;
    var ctx = LodestarArt.context2d(8, 8);
    ctx.font = font;
    var widths = lines.map(function(line) { return ctx.measureText(line).width; });
    var ascent = LodestarArt.fontAscent * size;
    var lineHeight = Math.ceil((LodestarArt.fontAscent + LodestarArt.fontDescent) * size);
    var pad = Math.ceil(size * 0.06);
    var textWidth = Math.ceil(Math.max.apply(null, widths));
    var width = textWidth + 2 * pad;
    var height = lineHeight * lines.length;
    if (textWidth <= 0 || height <= 0) return 0;
    ctx = LodestarArt.context2d(width, height);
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
    return LodestarArt.upload();
  },

  // Images and the font still being read, and how many were asked for.
  lodestar_assets_pending__deps: ['$LodestarArt'],
  lodestar_assets_pending: function(totalPtr) {
    HEAP32[totalPtr >> 2] = LodestarArt.totalAssets;
    return LodestarArt.pendingAssets;
  },
});
