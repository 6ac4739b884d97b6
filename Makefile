# The front door. Every target first installs the Debian packages that it lacks.

JOBS ?= $(shell nproc)

NATIVE_PACKAGES := g++ cmake ninja-build libboost-filesystem-dev libboost-regex-dev rapidjson-dev \
  nlohmann-json3-dev zlib1g-dev libssl-dev libcurl4-openssl-dev libgtest-dev libgmock-dev \
  python3 openssl
CROSS_PACKAGES := g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev \
  googletest xz-utils
WINE_PACKAGES := wine wine64 wine32:i386
BENCH_PACKAGES := libbenchmark-dev
LINT_PACKAGES := clang-format clang-tidy

NATIVE_PRESETS := release asan tsan
CROSS_PRESETS := win32 win64

.NOTPARALLEL:
.PHONY: demo build test sanitize bench lint format clean native-tools cross-tools \
  $(NATIVE_PRESETS) $(CROSS_PRESETS)

build: release win32 win64

demo: native-tools
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target example_host
	@scripts/demo.sh build/release/examples/example_host

test: build
	scripts/check-library.sh build/release/libPexaVelmora.so $(CROSS_PRESETS:%=build/%/PexaVelmora.dll)
	scripts/check-package.sh release $(CROSS_PRESETS)
	ctest --preset release -j $(JOBS)
	@scripts/install-packages.sh $(WINE_PACKAGES)
	ctest --preset win32 -j $(JOBS)
	ctest --preset win64 -j $(JOBS)

sanitize: asan tsan
	ctest --preset asan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: native-tools
	@scripts/install-packages.sh $(BENCH_PACKAGES)
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target velmora_bench
	build/release/bench/velmora_bench

lint: native-tools
	@scripts/install-packages.sh $(LINT_PACKAGES)
	cmake --preset release
	scripts/lint.sh

format:
	@scripts/install-packages.sh $(LINT_PACKAGES)
	scripts/lint.sh --format

clean:
	rm -rf build

$(NATIVE_PRESETS): native-tools
$(CROSS_PRESETS): cross-tools
$(NATIVE_PRESETS) $(CROSS_PRESETS):
	cmake --preset $@
	cmake --build --preset $@ -j $(JOBS)

native-tools:
	@scripts/install-packages.sh $(NATIVE_PACKAGES)

cross-tools: native-tools
	@scripts/install-packages.sh $(CROSS_PACKAGES)
	@scripts/windows-deps.sh i686
	@scripts/windows-deps.sh x86_64
