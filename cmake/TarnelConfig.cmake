# Shared compile settings: every target links tarnel_config.
add_library(tarnel_config INTERFACE)
add_library(tarnel::config ALIAS tarnel_config)
target_compile_features(tarnel_config INTERFACE cxx_std_20)
target_compile_options(tarnel_config INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wno-unused-parameter>
    $<$<CXX_COMPILER_ID:GNU,Clang>:-finput-charset=UTF-8 -fexec-charset=UTF-8>
    # The sources are UTF-8 without a byte-order mark; MSVC must be told so.
    $<$<CXX_COMPILER_ID:MSVC>:/utf-8 /permissive- /W4>)
target_compile_definitions(tarnel_config INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_NO_KEYWORDS
    QT_STRICT_ITERATORS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)
