# The two ways in: `make run` builds and starts the program, `make test` builds and runs every test.
# Both first install whatever Debian packages are missing (scripts/install-deps.sh).

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Extra CMake settings, e.g. CMAKE_ARGS=-DPV_WERROR=ON (CI turns warnings into errors).
CMAKE_ARGS ?=

.PHONY: run test deps configure build clean

run: build
	cd $(BUILD_DIR)/bin && ./portavid

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
