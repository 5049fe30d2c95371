# The two ways in: `make run` builds and starts the program, `make test` builds and runs every test.
# Both first install whatever Debian packages are missing (scripts/install-deps.sh).
# `make test-sanitize` builds everything again with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs every test there; `make fuzz` fuzzes the AVI
# reader from that build (FUZZ_SECONDS, default 600; findings land in build-asan/fuzz/findings,
# and each one is kept in tests/media/fuzz_regressions once fixed).

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# `make install` puts the program under PREFIX; DESTDIR stages it elsewhere (packaging).
PREFIX ?= /usr/local
DESTDIR ?=
# Extra CMake settings, e.g. CMAKE_ARGS=-DPV_WERROR=ON (CI turns warnings into errors).
CMAKE_ARGS ?=
SANITIZE_DIR ?= build-asan
FUZZ_SECONDS ?= 600

# `make install` builds the programs alone (no tests) into RELEASE_DIR and installs them stripped;
# `make install-debug` keeps their debug symbols in PREFIX/lib/debug; `make uninstall` removes
# what the last install listed in PREFIX/share/portavid/installed.
RELEASE_DIR ?= build-release
INSTALL_TARGETS = pv_install_parts

.PHONY: run test deps build-deps configure build release-build install install-debug uninstall \
	clean sanitize-build test-sanitize fuzz

run: build
	cd $(BUILD_DIR)/bin && ./portavid

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

deps:
	bash scripts/install-deps.sh

build-deps:
	bash scripts/install-deps.sh --build-only

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

release-build: build-deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target $(INSTALL_TARGETS)

install: INSTALL_MODE = strip
install-debug: INSTALL_MODE = debug
install install-debug: release-build
	rm -rf $(RELEASE_DIR)/stage
	DESTDIR="$(abspath $(RELEASE_DIR))/stage" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)" >/dev/null
	bash scripts/install-tree.sh install "$(RELEASE_DIR)/stage$(PREFIX)" "$(DESTDIR)$(PREFIX)" \
		$(INSTALL_MODE) "$(PREFIX)"
	rm -rf $(RELEASE_DIR)/stage
	@# A real installation refreshes the desktop's menus and icons (when the tools are there).
	@if [ -z "$(DESTDIR)" ]; then \
	  command -v update-desktop-database >/dev/null && update-desktop-database -q "$(PREFIX)/share/applications" || true; \
	  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" || true; \
	fi

uninstall:
	bash scripts/install-tree.sh uninstall "$(DESTDIR)$(PREFIX)"

sanitize-build: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DPV_SANITIZE=ON -DPV_FUZZ=ON $(CMAKE_ARGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

test-sanitize: sanitize-build
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

fuzz: sanitize-build
	mkdir -p $(SANITIZE_DIR)/fuzz/findings
	$(SANITIZE_DIR)/fuzz/avi_reader_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
		-rss_limit_mb=1024 -malloc_limit_mb=256 -max_len=65536 -print_final_stats=1 \
		-artifact_prefix=$(SANITIZE_DIR)/fuzz/findings/ $(SANITIZE_DIR)/fuzz/corpus \
		tests/media/fuzz_regressions

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(RELEASE_DIR)
