# Two entry points for a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: run test build setup ui host clean

setup:
	@bash scripts/setup.sh

ui: setup
	cd ui && npm run build --silent

# Only the window and what it needs (not the tests and their helpers, nor the fuzz target);
# `make test` builds everything.
host: ui
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALIXO_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kalixo-nidora

build: host

run: build
	@bash scripts/run.sh $(BUILD_DIR)/kalixo-nidora

test: setup
	@bash scripts/test-all.sh

clean:
	rm -rf $(BUILD_DIR) build-asan ui/dist
