# The tests write "Corvina.ini" and the language tables beside the program they run from.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK corvina_program_folder)
