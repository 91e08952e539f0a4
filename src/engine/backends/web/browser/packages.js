// The game's data comes in packages that the page downloads (its loader, in index.html): the first
// ones before the game starts, the others after its first frame. A package is "LDPK", the length of
// its index as a 32-bit little-endian number, the index (JSON: each file's path and size, in order),
// and then the files' bytes one after the other. Mounting one writes its files into the file
// system, where the game reads its Resources.
function lodestarMountPackage(buffer, name) {
  var bytes = new Uint8Array(buffer);
  var magic = String.fromCharCode.apply(null, bytes.subarray(0, 4));
  if (bytes.length < 8 || magic !== 'LDPK') throw new Error(name + ' is not a data package of the game');
  var indexLength = new DataView(buffer).getUint32(4, true);
  var index = JSON.parse(new TextDecoder('utf-8').decode(bytes.subarray(8, 8 + indexLength)));
  var at = 8 + indexLength;
  var total = index.reduce(function(sum, file) { return sum + file.size; }, at);
  if (total !== bytes.length) throw new Error(name + ' is cut off or too long (' + bytes.length + ' bytes, ' + total + ' expected)');
  index.forEach(function(file) {
    FS.mkdirTree(file.path.substring(0, file.path.lastIndexOf('/')));
    FS.writeFile(file.path, bytes.subarray(at, at + file.size));
    at += file.size;
  });
}

// The first packages hold the game's start until they are in.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  var loader = Module['lodestarLoader'];
  loader.first.forEach(function(name) {
    addRunDependency('package ' + name);
    loader.mountWith(name, lodestarMountPackage).then(function() { removeRunDependency('package ' + name); });
  });
});

// A later package: its files join the others, and the art and sounds waiting for them are read.
Module['lodestarMountLater'] = function(name) {
  return Module['lodestarLoader'].mountWith(name, lodestarMountPackage).then(function() {
    LodestarBrowser.packageMounted();
  });
};
