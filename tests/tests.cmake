# One line per test file.
tarnel_add_test(readings_test LIBS tarnel::run tarnel_settings_standin)
tarnel_add_test(run_handlers_test LIBS tarnel::run tarnel_settings_standin)
