# Sourced by scripts/windows_gui.sh and scripts/windows_gui_tests.sh: where the static MinGW Qt
# lives and how it is configured. Debian ships no Qt for MinGW, so it is built from Debian's own
# qt6-base source package, of the same version as the host Qt (qt6-base-dev-tools), whose moc,
# rcc and uic the cross-build uses. The build lives in a cache folder outside the clone, keyed by
# the Qt version and a hash of the configure flags, so that every clone on this machine reuses it.

sonteva_qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
sonteva_qt_host_prefix=/usr
sonteva_qt_host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake

# Core, Gui, Widgets and the Windows platform plugin, linked statically; every third-party
# library bundled (Debian's MinGW has none of them but zlib).
sonteva_qt_flags=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_SYSTEM_NAME=Windows
  -DCMAKE_SYSTEM_PROCESSOR=x86_64
  -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix
  -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix
  -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres
  -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
  -DQT_HOST_PATH="$sonteva_qt_host_prefix"
  -DQT_HOST_PATH_CMAKE_DIR="$sonteva_qt_host_cmake_dir"
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_opengl=OFF
  -DINPUT_opengl=no
  -DFEATURE_vulkan=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_testlib=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_glib=OFF
  -DFEATURE_freetype=OFF
  -DFEATURE_fontconfig=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF
  # Debian's MinGW headers have no wintab.h.
  -DFEATURE_tabletevent=OFF
  # Without Direct2D the DirectWrite 3 font database does not link; both off, GDI draws the text.
  -DFEATURE_direct2d=OFF
  -DFEATURE_directwrite3=OFF
)

sonteva_qt_key=$(printf '%s\n' "$sonteva_qt_version" "${sonteva_qt_flags[@]}" | sha256sum | cut -c1-12)
sonteva_qt_cache=${XDG_CACHE_HOME:-$HOME/.cache}/sonteva/qt-${sonteva_qt_version}-mingw-static-${sonteva_qt_key}
# The installed Qt; complete when the stamp file is there.
sonteva_qt_prefix=$sonteva_qt_cache/install
sonteva_qt_stamp=$sonteva_qt_prefix/.complete

sonteva_qt_ready() { [ -n "$sonteva_qt_version" ] && [ -f "$sonteva_qt_stamp" ]; }
