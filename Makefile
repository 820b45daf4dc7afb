# The two commands a new user needs: `make run` and `make test`; then
# `make install` (PREFIX, default /usr/local; DESTDIR for a staging folder)
# and `make package` (the Debian package ravelto_<version>_<arch>.deb here).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build test run install package bench fuzz format clean

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

run: build
	@./$(BUILD)/ui/ravelto

# The desktop reads new menu entries and icons at once; only the lists of
# which program opens which file type and the icon cache need refreshing.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)
	@if [ -z "$(DESTDIR)" ]; then \
	    ! command -v update-desktop-database >/dev/null || \
	        update-desktop-database -q "$(PREFIX)/share/applications"; \
	    ! command -v gtk-update-icon-cache >/dev/null || \
	        [ ! -f "$(PREFIX)/share/icons/hicolor/index.theme" ] || \
	        gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor"; \
	fi

package: build
	@rm -f $(BUILD)/ravelto_*.deb
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@cp $(BUILD)/ravelto_*.deb .
	@ls $(BUILD)/ravelto_*.deb | sed 's|.*/||'

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j$(JOBS)
	@./bench/run build-bench

# `make fuzz FUZZ_SECONDS=60` for a shorter run; FUZZ_JOBS sets the workers,
# FUZZ_TARGET the target: roundtrip (the default), po or xliff.
FUZZ_TARGET ?= roundtrip
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVELTO_GUI=OFF \
	    -DRAVELTO_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target fuzz_$(FUZZ_TARGET)
	@FUZZ_TARGET=$(FUZZ_TARGET) ./fuzz/run build-fuzz $(or $(FUZZ_SECONDS),600)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) build-bench build-fuzz ravelto_*.deb
