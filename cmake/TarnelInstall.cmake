# Installation: the program, its desktop entry, AppStream metadata, the icon
# at every size of the hicolor theme, and the copyright file.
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
# A systemd user service and timer for daily runs from the command line.
install(FILES packaging/examples/tarnel-run.service packaging/examples/tarnel-run.timer
    packaging/examples/domains.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

include(cmake/TarnelPackage.cmake)
