# Precompiled headers. Most translation units of the tree spend the larger part of their compile
# time parsing the same Qt, standard and (in the tests) GoogleTest headers: a big target parses
# them once for all its sources, and the test programs share one precompiled header between them.
# GCC only: where a precompiled header does not fit a translation unit's macros or flags, GCC
# parses the header's text instead (and says so, -Winvalid-pch), while clang (the fuzz tree) stops
# with an error.
option(QOR_PCH "Precompile the Qt, standard and GoogleTest headers (GCC)" ON)
set(QOR_PCH_ENABLED OFF)
if(QOR_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QOR_PCH_ENABLED ON)
endif()

# The headers most sources of the tree include (counted over the tree's includes).
set(QOR_PCH_CORE_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
  <mutex> <string> <thread> <vector>
  <QByteArray> <QCoreApplication> <QDataStream> <QDateTime> <QDebug> <QDir> <QElapsedTimer>
  <QEvent> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QMap>
  <QMutex> <QObject> <QPointer> <QProcess> <QRegularExpression> <QSet> <QStandardPaths> <QString>
  <QStringList> <QThread> <QTimer> <QUrl> <QVariant> <QVector>)
set(QOR_PCH_WIDGETS_HEADERS
  <QApplication> <QFrame> <QHBoxLayout> <QImage> <QLabel> <QMouseEvent> <QPainter> <QPixmap>
  <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)
set(QOR_PCH_TEST_HEADERS <QSignalSpy> <QTemporaryDir> <QTest> <gtest/gtest.h>)

function(_qor_pch_headers target)
  set(_headers "")
  foreach(_h ${ARGN})
    # C sources of a target are left without: the Qt headers are C++ only.
    list(APPEND _headers "$<$<COMPILE_LANGUAGE:CXX>:${_h}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# A test program's compiled moc files are one translation unit, empty (its classes' moc output is
# included where they are defined): loading the header would cost it more than it saves.
function(_qor_pch_skip_moc target)
  get_target_property(_bin ${target} BINARY_DIR)
  set_source_files_properties(${_bin}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# _qor_qt_linked(<out> <target>): "WIDGETS" when <target> links Qt Widgets (directly or through
# the libraries it links), "CORE" when it links Qt Core only, else empty.
function(_qor_qt_linked out target)
  set(_seen "")
  set(_todo ${target})
  set(_found "")
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR NOT TARGET ${_t})
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(_t STREQUAL "Qt5::Widgets")
      set(${out} WIDGETS PARENT_SCOPE)
      return()
    elseif(_t STREQUAL "Qt5::Core")
      set(_found CORE)
    endif()
    foreach(_prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_libs ${_t} ${_prop})
      if(NOT _libs)
        continue()
      endif()
      foreach(_lib ${_libs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" _lib "${_lib}")
        if(NOT _lib MATCHES "[$<>]" AND TARGET ${_lib})
          list(APPEND _todo ${_lib})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Below this many C++ sources a target's own precompiled header costs more than it saves.
set(QOR_PCH_MIN_SOURCES 8)

# qor_precompile_large_targets(<dir>)
# Gives every target of <dir> and its subfolders that links Qt and has QOR_PCH_MIN_SOURCES C++
# sources or more a precompiled header of its own, made with the target's own flags and macros:
# the standard and Qt Core headers above, and for a target linking Qt Widgets the Gui and Widgets
# ones. Test programs are left out (they share qor_test_pch).
function(qor_precompile_large_targets dir)
  if(NOT QOR_PCH_ENABLED)
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(_own ${_t} PRECOMPILE_HEADERS)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
        OR _reuse OR _own)
      continue()
    endif()
    get_target_property(_sources ${_t} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH _sources _count)
    if(_count LESS QOR_PCH_MIN_SOURCES)
      continue()
    endif()
    _qor_qt_linked(_qt ${_t})
    if(_qt STREQUAL "WIDGETS")
      _qor_pch_headers(${_t} ${QOR_PCH_CORE_HEADERS} ${QOR_PCH_WIDGETS_HEADERS})
    elseif(_qt STREQUAL "CORE")
      _qor_pch_headers(${_t} ${QOR_PCH_CORE_HEADERS})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    qor_precompile_large_targets(${_d})
  endforeach()
endfunction()

# One precompiled header for every test program, made by a target of its own that links what each
# test program links at least (the test main's Qt Widgets and Network, Qt Test, GoogleTest): a
# header made with a macro that a translation unit lacks does not fit it. A test program's own
# further macros fit, as none of these headers reads them, but for two that are defined for the
# header and every test program alike: _REENTRANT, which the system headers read and which
# PulseAudio's and GStreamer's flags (-D_REENTRANT, -pthread) bring to some of them (glibc no
# longer acts on it), and the project's QT_MESSAGELOGCONTEXT, which a folder may take away from
# its own code (the updater's records) but not from its test program's.
if(QOR_PCH_ENABLED)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qor_test_pch.cpp CONTENT "")
  add_library(qor_test_pch OBJECT ${CMAKE_BINARY_DIR}/qor_test_pch.cpp)
  set_target_properties(qor_test_pch PROPERTIES AUTOMOC OFF AUTORCC OFF)
  qor_optimize_test_code(qor_test_pch)
  target_compile_definitions(qor_test_pch PRIVATE _REENTRANT)
  target_link_libraries(qor_test_pch PRIVATE Qt5::Widgets Qt5::Network Qt5::Test GTest::gtest)
  _qor_pch_headers(qor_test_pch ${QOR_PCH_CORE_HEADERS} ${QOR_PCH_WIDGETS_HEADERS} ${QOR_PCH_TEST_HEADERS})
endif()

# qor_use_test_pch(<test program>)
function(qor_use_test_pch target)
  if(QOR_PCH_ENABLED)
    target_precompile_headers(${target} REUSE_FROM qor_test_pch)
    target_compile_definitions(${target} PRIVATE _REENTRANT QT_MESSAGELOGCONTEXT)
    _qor_pch_skip_moc(${target})
  endif()
endfunction()
