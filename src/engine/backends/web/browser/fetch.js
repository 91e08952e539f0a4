// Web downloads (WebDownloader.cpp): fetch, within the limits the engine gives; answers wait in a
// queue that the game takes from between frames. Images must be PNG or JPEG; they are decoded by the
// browser and handed over as RGBA pixels, scaled down to `keptSide` at most.
mergeInto(LibraryManager.library, {
  $LodestarFetch: {pending: {}, done: []},

  lodestar_fetch_start__deps: ['$LodestarFetch'],
  lodestar_fetch_start: function(id, urlPtr, isImage, maxBytes, maxSide, keptSide, totalSeconds) {
    var D = LodestarFetch;
    var url = UTF8ToString(urlPtr);
    var ctrl = new AbortController();
    var timer = setTimeout(function() { ctrl.abort(); }, totalSeconds * 1000);
    var entry = {ctrl: ctrl, cancelled: false};
    D.pending[id] = entry;
    var finish = function(result) {
      clearTimeout(timer);
      delete D.pending[id];
      if (entry.cancelled) return;
      result.id = id;
      D.done.push(result);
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
        var why = entry.refused || (ctrl.signal.aborted ? 'no answer within ' + totalSeconds + ' s' :
                   navigator.onLine === false ? 'this device is offline, and the download needs the network' :
                   (e && e.message) || String(e));
        finish({error: url + ': ' + why});
      });
  },

  lodestar_fetch_cancel__deps: ['$LodestarFetch'],
  lodestar_fetch_cancel: function(id) {
    var d = LodestarFetch;
    var entry = d && d.pending[id];
    if (!entry) return;
    entry.cancelled = true;
    entry.ctrl.abort();
  },

  // The first finished download: its id, and the sizes of what lodestar_fetch_take will copy (a text
  // or error of `bytesPtr` bytes; an image of width x height pixels). -1 when none has finished.
  lodestar_fetch_peek__deps: ['$LodestarFetch'],
  lodestar_fetch_peek: function(failedPtr, bytesPtr, widthPtr, heightPtr) {
    var d = LodestarFetch;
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
  lodestar_fetch_take__deps: ['$LodestarFetch'],
  lodestar_fetch_take: function(textPtr, textSize, rgbaPtr) {
    var r = LodestarFetch.done.shift();
    stringToUTF8(r.error !== undefined ? r.error : r.text || '', textPtr, textSize);
    if (r.image && rgbaPtr) HEAPU8.set(r.image.rgba, rgbaPtr);
  },
});
