// The page's side of assets for an Emscripten module (load this before the module's script):
//  - a preload plugin that decodes .webp files with the browser's own decoder (Emscripten's built-in
//    plugin takes only jpg, png and bmp), so the module reads their pixels back by path through
//    emscripten_get_preloaded_image_data;
//  - korvethFetchAssets, which fetches files into the module's file system before main runs (boot
//    waits on them). A file that cannot be fetched or decoded is reported on the console and left
//    out, so the module sees it as missing instead of the boot hanging.
"use strict";

function korvethWebpPlugin(Module) {
  return {
    canHandle: (name) => /\.webp$/i.test(name),
    handle: (bytes, name, onload, onerror) => {
      const blob = new Blob([bytes], { type: "image/webp" });
      createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" })
        .then((bitmap) => {
          const canvas = document.createElement("canvas");
          canvas.width = bitmap.width;
          canvas.height = bitmap.height;
          canvas.getContext("2d").drawImage(bitmap, 0, 0);
          bitmap.close();
          Module.preloadedImages[name] = canvas;
          onload(bytes);
        })
        .catch((e) => {
          console.error(`image: ${name} could not be decoded by the browser (${e})`);
          if (onerror) onerror();
        });
    },
  };
}

// files: [[url, path in the module's file system], ...]
function korvethFetchAssets(Module, files) {
  Module.preloadPlugins = (Module.preloadPlugins || []).concat([korvethWebpPlugin(Module)]);
  Module.preRun = [].concat(Module.preRun || [], [() => {
    for (const [url, path] of files) {
      const slash = path.lastIndexOf("/");
      const dir = slash > 0 ? path.slice(0, slash) : "/";
      const name = path.slice(slash + 1);
      const id = `asset ${path}`;
      Module.addRunDependency(id);
      Module.FS_createPath("/", dir, true, true);
      fetch(url)
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`HTTP ${r.status}`))))
        .then((buffer) => {
          Module.FS_createPreloadedFile(dir, name, new Uint8Array(buffer), true, false, null,
            () => console.error(`asset ${url} was refused`), false, false);
        })
        .catch((e) => console.error(`asset ${url} could not be fetched (${e.message})`))
        .finally(() => Module.removeRunDependency(id));
    }
  }]);
}
