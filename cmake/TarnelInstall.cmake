# Installation: the program, its desktop entry, AppStream metadata, the icon
# at every size of the hicolor theme, the copyright file and the READMEs.
set(TARNEL_APP_ID example.tarnel.Tarnel)
install(FILES packaging/${TARNEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tarnel.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    RENAME ${TARNEL_APP_ID}.metainfo.xml)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES assets/icons/tarnel-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tarnel.png)
endforeach()
# The query pages of the built-in service; a user's own list replaces it.
install(FILES assets/query-pages.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnel)
install(FILES assets/icons/tarnel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual pages, the changelog and the READMEs (which tarnel(1) points
# to), compressed as Debian keeps them.
if(UNIX)
    find_program(TARNEL_GZIP gzip REQUIRED)
    set(compressed)
    foreach(source IN ITEMS packaging/man/tarnel.1 packaging/man/tarnel.zh_CN.1 packaging/changelog
            README.md README.zh-CN.md)
        set(output ${PROJECT_BINARY_DIR}/${source})
        add_custom_command(OUTPUT ${output}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${output}
            COMMAND ${TARNEL_GZIP} -9nf ${output}
            DEPENDS ${PROJECT_SOURCE_DIR}/${source}
            COMMENT "Compressing ${source}")
        list(APPEND compressed ${output}.gz)
    endforeach()
    add_custom_target(tarnel_compressed_docs ALL DEPENDS ${compressed})
    install(FILES ${PROJECT_BINARY_DIR}/packaging/man/tarnel.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/man/tarnel.zh_CN.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1 RENAME tarnel.1.gz)
    # A native package's changelog, in Debian's format.
    install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_BINARY_DIR}/README.md.gz ${PROJECT_BINARY_DIR}/README.zh-CN.md.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES packaging/tarnel.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarnel)
endif()
# A systemd user service and timer for daily runs from the command line.
install(FILES packaging/examples/tarnel-run.service packaging/examples/tarnel-run.timer
    packaging/examples/domains.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

include(cmake/TarnelPackage.cmake)
