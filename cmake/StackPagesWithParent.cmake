# Run as a script (cmake -DIN=raw.h -DOUT=ui_X.h -P StackPagesWithParent.cmake) on the code uic
# generates for a form. uic makes each page of a stacked widget without a parent and then adds it to
# the stack, which gives the page its parent only then. Under the application's style sheet a
# widget that changes parent is polished again, with everything in it; a page shown by its own stack
# before its parent page was added (the first page of each nested stack) has been polished already,
# so a form with stacks in stacks polished its widgets two or three times over. Here each page is made
# with its stack as its parent from the start: adding it to the stack then changes nothing but the
# stack's pages, and every widget of the form is polished once.
file(READ "${IN}" text)
# (without the closing semicolon, which would split the list)
string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*->addWidget\\([A-Za-z_][A-Za-z_0-9]*\\)" additions "${text}")
foreach(addition IN LISTS additions)
    string(REGEX REPLACE "^([A-Za-z_0-9]+)->addWidget\\(([A-Za-z_0-9]+)\\)$" "\\1" stack "${addition}")
    string(REGEX REPLACE "^([A-Za-z_0-9]+)->addWidget\\(([A-Za-z_0-9]+)\\)$" "\\2" page "${addition}")
    # Only a page made without a parent: widgets in layouts are made with theirs already.
    string(REPLACE "${page} = new QWidget();" "${page} = new QWidget(${stack});" text "${text}")
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
