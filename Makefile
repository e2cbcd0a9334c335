# The two commands of the README: `make run` and `make test`.
.PHONY: all setup build run run-career test test-native test-asan test-fuzz test-web bench tools clean web web-career

JOBS ?= $(shell nproc)

all: build

setup:
	@bash scripts/setup

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# The game server on 127.0.0.1:9687, profiles under the user's data folder; it serves the
# browser client (build-web/client) on the same port: http://127.0.0.1:9687/ plays. Ctrl-C (or
# the stop file) ends it through its orderly shutdown; a stop file left from before is cleared.
run: build web
	@echo "korveth: the game server on 127.0.0.1:9687. Play in a browser at http://127.0.0.1:9687/ or start the desktop client in another terminal: build/korveth"
	@data="$${XDG_DATA_HOME:-$$HOME/.local/share}/korveth"; (umask 077; mkdir -p "$$data"); rm -f "$$data/server.stop"; \
	exec ./build/korveth --server --bind=127.0.0.1 --port=9687 --data="$$data" --stop-file="$$data/server.stop" \
	  --web=build-web/client

# The career server on 127.0.0.1:19687 with the career edition's browser client
# (build-web-tavrik/client): http://127.0.0.1:19687/ plays the career.
run-career: build web-career
	@data="$${XDG_DATA_HOME:-$$HOME/.local/share}/korveth-career"; (umask 077; mkdir -p "$$data"); rm -f "$$data/server.stop"; \
	exec ./build/korveth --server --career --bind=127.0.0.1 --port=19687 --data="$$data" --stop-file="$$data/server.stop" \
	  --web=build-web-tavrik/client

# Everything: the normal build, the sanitizer build and the bounded fuzz runs.
test: setup
	$(MAKE) --no-print-directory test-native
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-fuzz
	$(MAKE) --no-print-directory test-web

test-native:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

test-fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz

# The browser build: the same code compiled with Emscripten, its tests run under Node.js and
# headless chromium (the client's page against the native server of test-native); then the
# career edition's browser client, played against a career server the same way.
test-web:
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	NODE_PATH=/usr/share/nodejs cmake --preset web
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)
	ctest --preset web
	NODE_PATH=/usr/share/nodejs cmake --preset web-tavrik
	NODE_PATH=/usr/share/nodejs cmake --build --preset web-tavrik -j $(JOBS)
	ctest --preset web-tavrik

# The browser build alone (build-web/): the engine, the pages and the Node-run tests.
web: setup
	NODE_PATH=/usr/share/nodejs cmake --preset web
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

# The career edition's browser client alone (build-web-tavrik/client).
web-career: setup
	NODE_PATH=/usr/share/nodejs cmake --preset web-tavrik
	NODE_PATH=/usr/share/nodejs cmake --build --preset web-tavrik -j $(JOBS)

# The offline tools, run into build/tools-out/: the room benchmark's lines (step times and the
# snapshot digest per scenario), the guide data of the web guide pages, the armory page with the
# gear atlas, and the weapon stills and strips (drawn on EGL).
tools: build
	@mkdir -p build/tools-out
	./build/tools/bench_room | tee build/tools-out/bench_room.txt
	./build/tools/guide_data build/tools-out/guide.json
	cp assets/armory/armory.template.html build/tools-out/
	./build/tools/armory build/tools-out build/tools-out/gear_icons.webp
	./build/tools/render_modules build/tools-out/modules
	@echo "tools: wrote build/tools-out/bench_room.txt, guide.json, armory.html, gear_icons.webp and modules/"

# The benchmarks in Release, in build-bench/ (the tests are left out), so that `build/` keeps
# its own build type and the next `make run` or `make test` rebuilds nothing.
bench: setup
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || true; done

clean:
	rm -rf build build-bench build-asan build-fuzz build-web build-web-tavrik
