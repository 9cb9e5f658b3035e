# Every target installs what it needs first, so each works on a fresh Debian 12 machine.
BUILD ?= build
WIN_BUILD ?= build-win
JOBS ?= $(shell nproc)

.PHONY: all run test build configure clean package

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

# The Linux suite, then the archive and launcher code built for Windows and tested under Wine.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DDRUMO_GUI=OFF
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cd $(WIN_BUILD) && ctest --output-on-failure

clean:
	rm -rf $(BUILD) $(WIN_BUILD)

package: build
	cd $(BUILD) && cpack -G DEB
