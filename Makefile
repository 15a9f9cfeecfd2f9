# Two entry points for a fresh Debian 12 machine: `make run` and `make test`; `make package` builds
# the Debian package a family installs.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Warnings as errors: `make test` (scripts/test-all.sh) turns them on in the build folder, and the
# other targets keep whatever the folder has, so going from one to the other neither reconfigures nor
# recompiles. `make build WERROR=ON` (or OFF) sets it by hand.
WERROR ?=

# What the interface's build reads: with none of these changed, it is not built again.
UI_SOURCES := $(shell find ui -path ui/node_modules -prune -o -path ui/dist -prune \
                -o -path ui/assets/public/icones -prune -o -type f -print) produit.json

.PHONY: run test build setup ui host configure package clean

setup:
	@bash scripts/setup.sh

ui/dist/index.html: $(UI_SOURCES) | setup
	cd ui && npm run build --silent

ui: ui/dist/index.html

# The build folder is configured once; CMake configures it again by itself when its own inputs change.
configure: ui
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ] || [ -n "$(WERROR)" ]; then \
	  cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(if $(WERROR),-DKALIXO_WERROR=$(WERROR)) >/dev/null; \
	fi

# Only the window and what it needs (not the tests and their helpers, nor the fuzz target);
# `make test` builds everything.
host: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kalixo-nidora

build: host

run: build
	@bash scripts/run.sh $(BUILD_DIR)/kalixo-nidora

test: setup
	@bash scripts/test-all.sh

# build/kalixo-nidora_{version}_{arch}.deb
package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kalixo-nidora kalixo_icons
	cd $(BUILD_DIR) && cpack -G DEB --config CPackConfig.cmake
	@ls $(BUILD_DIR)/kalixo-nidora_*.deb

clean:
	rm -rf $(BUILD_DIR) build-asan ui/dist
