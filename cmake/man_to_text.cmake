# Renders a manual page as plain text with CR LF line ends, for Windows:
#   cmake -DGROFF=groff -DPAGE=man/prtupg.1 -DTEXT=prtupg.txt -P man_to_text.cmake
# ASCII output without overstriking, bold or underlining, with the register
# W set: the page's Windows words.
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -P-o -rW1 ${PAGE}
  OUTPUT_VARIABLE text
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not render ${PAGE}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
