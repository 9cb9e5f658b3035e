# Every target installs what it needs first, so each works on a fresh Debian 12 machine.
BUILD ?= build
WIN_BUILD ?= build-win
WIN_GUI_BUILD ?= build-win-gui
BENCH_BUILD ?= build-bench
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
HISTORY ?= data/history/storico.txt
# Our own builds treat warnings as errors; a packager's plain cmake build does not.
STRICT = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
JOBS ?= $(shell nproc)

.PHONY: all run test build configure clean package package-test build-types bench bench-build bench-smoke \
    sanitize fuzz fuzz-build test-win win-gui package-win test-win-gui

all: build

configure:
	bash tools/install-deps.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMO_TESTS=ON $(STRICT)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run:
	bash tools/install-deps.sh run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMO_TESTS=OFF $(STRICT)
	cmake --build $(BUILD) -j $(JOBS) --target drumo
	$(BUILD)/drumo

# The Linux suite, then the whole program built for Windows and tested under Wine.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-win-gui

# Only the archive and launcher code for Windows, without Qt, tested under Wine: quick to build.
test-win:
	bash tools/install-deps.sh test
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DDRUMO_GUI=OFF $(STRICT)
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cd $(WIN_BUILD) && ctest --output-on-failure

# The whole program for Windows: Debian's Qt built once for mingw-w64 (cached outside the tree),
# then drumo.exe, drumo-archive.exe and every test, static.
win-gui:
	bash tools/install-deps.sh wingui
	qt=$$(bash tools/build-qt-mingw.sh $(JOBS)) && \
	cmake -S . -B $(WIN_GUI_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	    -DDRUMO_QT_PREFIX=$$qt -DDRUMO_TESTS=ON -DCMAKE_BUILD_TYPE=Release $(STRICT)
	cmake --build $(WIN_GUI_BUILD) -j $(JOBS)

# The Windows installer (NSIS): both programs, the history, a Start-menu entry, an uninstaller.
# Made again only when something it holds is newer than it.
package-win: win-gui
	installer=$$(ls $(WIN_GUI_BUILD)/drumo-*-win64.exe 2>/dev/null | head -1); \
	if [ -z "$$installer" ] || [ -n "$$(find $(WIN_GUI_BUILD)/drumo.exe \
	    $(WIN_GUI_BUILD)/tools/drumo_archive/drumo-archive.exe $(WIN_GUI_BUILD)/CPackConfig.cmake \
	    CMakeLists.txt COPYING cmake data resources -newer "$$installer" | head -1)" ]; \
	then cd $(WIN_GUI_BUILD) && cpack -G NSIS; fi

# Those tests under Wine, the windows with the real windows platform on an Xvfb display; the
# program driven end to end; its texts against the Linux build's; then the installer, run
# silently, and what it installed.
test-win-gui: build package-win
	bash tests/windows/run-gui-tests.sh $(WIN_GUI_BUILD)
	bash tests/windows/end-to-end.sh $(WIN_GUI_BUILD)
	bash tests/windows/compare-look.sh $(BUILD) $(WIN_GUI_BUILD)
	bash tests/windows/check-installer.sh $$(ls $(WIN_GUI_BUILD)/drumo-*-win64.exe) \
	    $$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(WIN_GUI_BUILD)/CMakeCache.txt) \
	    $(WIN_GUI_BUILD)/wineprefix-base

clean:
	rm -rf $(BUILD) $(WIN_BUILD) $(WIN_GUI_BUILD) $(BENCH_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-types

# The .deb, then the Windows installer.
package: build
	bash tools/install-deps.sh package
	cd $(BUILD) && cpack -G DEB
	$(MAKE) package-win

# The .deb as a Debian maintainer would check it.
package-test: package
	bash tests/install/check-package.sh $$(ls $(BUILD)/drumo_*.deb) \
	    $$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt)

# The build types a packager may choose, and clang, each with warnings as errors; nothing is run.
TYPES ?= Release Debug RelWithDebInfo clang
build-types:
	bash tools/install-deps.sh fuzz
	for type in $(TYPES); do \
	    if [ $$type = clang ]; then flags="-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release"; \
	    else flags=-DCMAKE_BUILD_TYPE=$$type; fi; \
	    cmake -S . -B build-types/$$type $$flags -DDRUMO_TESTS=ON $(STRICT) && \
	    cmake --build build-types/$$type -j $(JOBS) || exit 1; \
	done

bench-build:
	bash tools/install-deps.sh bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMO_BENCH=ON -DDRUMO_TESTS=OFF $(STRICT)
	cmake --build $(BENCH_BUILD) -j $(JOBS)

# Measures on purpose; the figures go to bench/README.md by hand.
bench: bench-build
	$(BENCH_BUILD)/bench/archive_bench
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/columns_bench
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/windows_bench
	python3 bench/reader_vs_csv.py $(BENCH_BUILD)/tools/drumo_archive/drumo-archive $(HISTORY)

# Every benchmark once, so that they keep working; no timing is checked.
bench-smoke: bench-build
	$(BENCH_BUILD)/bench/archive_bench --benchmark_min_time=0
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/columns_bench --benchmark_min_time=0
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/windows_bench --benchmark_min_time=0
	python3 bench/reader_vs_csv.py $(BENCH_BUILD)/tools/drumo_archive/drumo-archive $(HISTORY) 1

# The whole Linux suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	bash tools/install-deps.sh test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDRUMO_SANITIZE=address,undefined -DDRUMO_TESTS=ON $(STRICT)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-build:
	bash tools/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DDRUMO_FUZZ=ON -DDRUMO_GUI=OFF -DDRUMO_TESTS=OFF $(STRICT)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target reader_fuzz writer_fuzz history_fuzz import_fuzz

# Each fuzz target for FUZZ_SECONDS, from its seeds and what earlier runs found.
fuzz: fuzz-build
	for target in reader_fuzz writer_fuzz history_fuzz import_fuzz; do \
	    case $$target in reader_fuzz|writer_fuzz) seeds=fuzz/seeds ;; *) seeds=fuzz/$${target%_fuzz}-seeds ;; esac; \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$target && \
	    $(FUZZ_BUILD)/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        $(FUZZ_BUILD)/corpus/$$target $$seeds || exit 1; \
	done
