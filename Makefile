# The two ways in: `make run` builds and starts the program, `make test` builds and runs every test.
# Both first install whatever Debian packages are missing (scripts/install-deps.sh).

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# `make install` puts the program under PREFIX; DESTDIR stages it elsewhere (packaging).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test deps configure build install clean

run: build
	cd $(BUILD_DIR)/bin && ./portavid

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"
	@# A real installation refreshes the desktop's menus and icons (when the tools are there).
	@if [ -z "$(DESTDIR)" ]; then \
	  command -v update-desktop-database >/dev/null && update-desktop-database -q "$(PREFIX)/share/applications" || true; \
	  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" || true; \
	fi

clean:
	rm -rf $(BUILD_DIR)
