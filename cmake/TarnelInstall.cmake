# Installation: the program, its desktop entry and its icon in the hicolor theme.
install(FILES packaging/tarnel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 256)
    install(FILES assets/icons/tarnel-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tarnel.png)
endforeach()
# The query pages of the built-in service; a user's own list replaces it.
install(FILES assets/query-pages.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnel)
