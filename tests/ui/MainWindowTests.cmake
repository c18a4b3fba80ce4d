# parvex_qtest(name sources...) for the main window
