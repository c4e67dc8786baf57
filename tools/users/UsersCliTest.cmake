# Drives quillon-users on a fresh SQLite file: add (password from the input,
# not a terminal), list, a duplicate refused, passwd, remove, a bad command
# (told in Russian), --help and a --database without its value; logins composed to NFC, an emoji login, a login with an
# escape character refused without echoing it.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(db "${WORK}/db.sqlite")
file(WRITE "${WORK}/pw.txt" "se'cret\n")

function(users expected_rc)
    execute_process(COMMAND "${USERS}" --database "${db}" ${ARGN}
        INPUT_FILE "${WORK}/pw.txt"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL expected_rc)
        message(FATAL_ERROR "quillon-users ${ARGN}: rc ${rc}, expected ${expected_rc}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

users(0 add anna)
users(0 add "o'brien")
users(1 add anna)
users(0 list)
if(NOT out MATCHES "1\tanna\n2\to'brien\n")
    message(FATAL_ERROR "unexpected list:\n${out}")
endif()
users(0 passwd anna)
users(0 remove "o'brien")
users(1 remove "o'brien")
users(0 list)
if(out MATCHES "brien")
    message(FATAL_ERROR "account not removed:\n${out}")
endif()
users(2 frobnicate)
if(NOT err MATCHES "Использование: quillon-users" OR err MATCHES "usage")
    message(FATAL_ERROR "usage not in Russian:\n${err}")
endif()

# «й» as one character and as «и» with a combining breve: one account.
users(0 add "Андрей")
users(1 add "Андрей")
users(0 add "🦊лиса")
users(0 list)
if(NOT out MATCHES "\tАндрей\n" OR NOT out MATCHES "\t🦊лиса\n")
    message(FATAL_ERROR "unexpected list:\n${out}")
endif()
string(ASCII 27 escape)
users(1 add "eve${escape}[2J")
if(err MATCHES "${escape}" OR NOT err MATCHES "U\\+001B" OR NOT err MATCHES "печатн")
    message(FATAL_ERROR "refused login echoed or not explained:\n${err}")
endif()

# The help goes to the output with exit code 0; --database needs its value.
foreach(help --help -h)
    execute_process(COMMAND "${USERS}" ${help}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "Использование: quillon-users")
        message(FATAL_ERROR "quillon-users ${help}: rc ${rc}\n${out}${err}")
    endif()
endforeach()
execute_process(COMMAND "${USERS}" --database
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "после --database нужна база данных")
    message(FATAL_ERROR "quillon-users --database: rc ${rc}\n${out}${err}")
endif()
