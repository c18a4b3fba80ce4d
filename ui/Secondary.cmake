# target_sources(parvex_ui PRIVATE ...) for Help, About and the settings
