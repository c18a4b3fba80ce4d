# parvex_qtest(name sources...) for Help, About and the settings
