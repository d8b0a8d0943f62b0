# Cross builds with Debian's cross compilers, run under qemu-user. The
# target's SDL and the libraries it needs are Debian packages of the
# target architecture unpacked into a sysroot (./run cross makes it).
# Set in the environment:
#   MXFONT_CROSS_TRIPLET    the GNU triplet, e.g. aarch64-linux-gnu
#   MXFONT_CROSS_PROCESSOR  qemu's name for the processor, e.g. aarch64
#   MXFONT_CROSS_SYSROOT    where the packages are unpacked
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR $ENV{MXFONT_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER $ENV{MXFONT_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER $ENV{MXFONT_CROSS_TRIPLET}-g++)

set(sysroot $ENV{MXFONT_CROSS_SYSROOT})
set(triplet $ENV{MXFONT_CROSS_TRIPLET})
# SDL's headers keep their configuration under the multiarch include folder.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${sysroot}/usr/include/${triplet}")
set(CMAKE_C_FLAGS_INIT "-isystem ${sysroot}/usr/include/${triplet}")
# The libraries SDL links are found there when linking against it
# (PulseAudio keeps one in a folder of its own).
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,-rpath-link,${sysroot}/lib/${triplet}:${sysroot}/usr/lib/${triplet}:${sysroot}/usr/lib/${triplet}/pulseaudio")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")

set(ENV{PKG_CONFIG_LIBDIR} "${sysroot}/usr/lib/${triplet}/pkgconfig:${sysroot}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${sysroot}")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-$ENV{MXFONT_CROSS_PROCESSOR}-static -L ${sysroot})
set(CMAKE_FIND_ROOT_PATH ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
