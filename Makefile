# Every target installs what it needs first, so each works on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test build configure clean

all: build

configure:
	bash tools/install-deps.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMO_TESTS=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run:
	bash tools/install-deps.sh run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target drumo
	$(BUILD)/drumo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
