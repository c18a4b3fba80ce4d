# target_sources(parvex_ui PRIVATE ...) for the main window
