# Every outside library the native library links, gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
# The JDK the set-up script installs; a JAVA_HOME of another JDK on the machine is not ours.
set(CLINIC_JDK /usr/lib/jvm/java-17-openjdk-amd64 CACHE PATH "JDK used for JNI headers and tests")
find_path(JNI_INCLUDE_DIR jni.h HINTS ${CLINIC_JDK}/include NO_DEFAULT_PATH REQUIRED)
find_path(JNI_MD_INCLUDE_DIR jni_md.h HINTS ${CLINIC_JDK}/include/linux NO_DEFAULT_PATH REQUIRED)
find_library(JAVA_JVM_LIBRARY jvm HINTS ${CLINIC_JDK}/lib/server NO_DEFAULT_PATH REQUIRED)
set(JNI_INCLUDE_DIRS ${JNI_INCLUDE_DIR} ${JNI_MD_INCLUDE_DIR})
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_library(BOX2D_LIBRARY box2d REQUIRED)
find_path(BOX2D_INCLUDE_DIR box2d/box2d.h REQUIRED)

add_library(clinic_deps INTERFACE)
target_include_directories(clinic_deps INTERFACE ${RAPIDJSON_INCLUDE_DIR} ${BOX2D_INCLUDE_DIR} ${JNI_INCLUDE_DIRS})
target_link_libraries(clinic_deps INTERFACE
  PkgConfig::EGL PkgConfig::GLES2 PkgConfig::TINYXML2 PkgConfig::MPG123 PkgConfig::OPENAL
  PNG::PNG JPEG::JPEG ZLIB::ZLIB Freetype::Freetype ${BOX2D_LIBRARY}
  Threads::Threads ${CMAKE_DL_LIBS})

# Only tests start a JVM in-process; the library itself is loaded by one.
add_library(clinic_jvm INTERFACE)
target_link_libraries(clinic_jvm INTERFACE ${JAVA_JVM_LIBRARY})
get_filename_component(CLINIC_JVM_DIR ${JAVA_JVM_LIBRARY} DIRECTORY)
target_link_options(clinic_jvm INTERFACE -Wl,-rpath,${CLINIC_JVM_DIR})
