// The keyword lists handed to the editing component's lexers, and the CSS and SQL
// word tables that completion also offers.
#include "keywords.h"

// Element names, attribute names and a few values of HTML (some words repeat).
const char *const keywords_html =
    "__construct __destruct a abbr acronym address applet area b base basefont bdo big "
    "blockquote body br button caption center cite code col colgroup dd del dfn dir div dl dt "
    "em fieldset font form frame frameset h1 h2 h3 h4 h5 h6 head hr html i iframe img input "
    "ins isindex kbd label legend li link map menu meta noframes noscript object ol optgroup "
    "option p param pre q s samp script select small span strike strong style sub sup table "
    "tbody td textarea tfoot th thead title tr tt u ul var xml xmlns abbr accept-charset "
    "accept accesskey action align alink alt archive axis background bgcolor border "
    "cellpadding cellspacing char charoff charset checked cite class classid clear codebase "
    "codetype color cols colspan compact content coords data datafld dataformatas "
    "datapagesize datasrc datetime declare defer dir disabled enctype event face for frame "
    "frameborder headers height href hreflang hspace http-equiv id ismap label lang language "
    "leftmargin link longdesc marginwidth marginheight maxlength media method multiple name "
    "nohref noresize noshade nowrap object onblur onchange onclick ondblclick onfocus "
    "onkeydown onkeypress onkeyup onload onmousedown onmousemove onmouseover onmouseout "
    "onmouseup onreset onselect onsubmit onunload profile prompt readonly rel rev rows "
    "rowspan rules scheme scope selected shape size span src standby start style summary "
    "tabindex target text title topmargin type usemap valign value valuetype version vlink "
    "vspace width text password checkbox radio submit reset file hidden image public !doctype";

// The words form one string with single spaces between them. The compiler joins the adjacent
// literals without adding anything, so each piece except the last must end in a space. Without the
// one after delete, the list would hold the single word deletedo in place of delete and do, and
// the compiler would not complain. A word appended after with needs a space in front of it for the
// same reason.
const char *const keywords_javascript =
    "abstract boolean break byte case catch char class const continue debugger default delete "
    "do double else enum export extends final finally float for function goto if implements "
    "import in include include_once instanceof int interface long native new package private "
    "protected public return require require_once short static super switch synchronized this "
    "throw throws transient try typeof var void volatile while with";

// Python inside HTML pages.
const char *const keywords_python_embedded =
    "and assert break class continue def del elif else except exec finally for from global if "
    "import in is lambda None not or pass print raise return try while";

// The language words and constants that come before the built-in function names.
const char *const keywords_php_leading =
    "__construct __desctruct __clone __get __set __call __autoload abstract interface "
    "implements namespace private protected public final const instanceof static try throw "
    "catch exception as extends break for foreach continue if else elseif endif do while "
    "return switch include_once require_once mssql_field_length mssql_field_name "
    "mssql_field_type case function class new static global define __LINE__ __FILE__ "
    "PHP_VERSION PHP_OS TRUE FALSE E_ERROR E_WARNING E_PARSE E_NOTICE CASE_UPPER CASE_LOWER "
    "NULL int integer real double float string array object var";

// C++ keywords followed by documentation-comment command words (some repeat).
const char *const keywords_cxx =
    "asm auto bool break case catch char class const const_cast continue default delete do "
    "double dynamic_cast else enum explicit export extern false float for friend goto if "
    "inline int long mutable namespace new operator private protected public register "
    "reinterpret_cast return short signed sizeof static static_cast struct switch template "
    "this throw true try typedef typeid typename union unsigned using virtual void volatile "
    "wchar_t while addindex addtogroup anchor arg attention author b brief bug c class code "
    "date def defgroup deprecated dontinclude e em endcode endhtmlonly endif endlatexonly "
    "endlink endverbatim enum example exception file hideinitializer htmlinclude htmlonly if "
    "image include ingroup internal invariant interface latexonly li line link mainpage name "
    "namespace nosubgrouping note overload p page par param post pre ref relates remarks "
    "return retval sa section see showinitializer since skip skipline struct subsection test "
    "throw todo typedef union until var verbatim verbinclude version warning weakgroup";

// Keywords, special names and built-in functions share this one list, so they cannot be told apart
// by their place in it. Upper-case words come first, then lower-case ones in alphabetical order.
// Perl distinguishes case, so pairs such as EQ and eq, or LT and lt, are separate entries and
// neither is a duplicate to be removed. The single letters m, q, s, x and y are operators of the
// language, not stray characters.
const char *const keywords_perl =
    "NULL __FILE__ __LINE__ __PACKAGE__ __DATA__ __END__ AUTOLOAD BEGIN CORE DESTROY END EQ "
    "GE GT INIT LE LT NE CHECK abs accept alarm and atan2 bind binmode bless caller chdir "
    "chmod chomp chop chown chr chroot close closedir cmp connect continue cos crypt dbmclose "
    "dbmopen defined delete die do dump each else elsif endgrent endhostent endnetent "
    "endprotoent endpwent endservent eof eq eval exec exists exit exp fcntl fileno flock for "
    "foreach fork format formline ge getc getgrent getgrgid getgrnam gethostbyaddr "
    "gethostbyname gethostent getlogin getnetbyaddr getnetbyname getnetent getpeername "
    "getpgrp getppid getpriority getprotobyname getprotobynumber getprotoent getpwent "
    "getpwnam getpwuid getservbyname getservbyport getservent getsockname getsockopt glob "
    "gmtime goto grep gt hex if index int ioctl join keys kill last lc lcfirst le length link "
    "listen local localtime lock log lstat lt m map mkdir msgctl msgget msgrcv msgsnd my ne "
    "next no not oct open opendir or ord our pack package pipe pop pos print printf prototype "
    "push q qq qr quotemeta qu qw qx rand read readdir readline readlink readpipe recv redo "
    "ref rename require reset return reverse rewinddir rindex rmdir s scalar seek seekdir "
    "select semctl semget semop send setgrent sethostent setnetent setpgrp setpriority "
    "setprotoent setpwent setservent setsockopt shift shmctl shmget shmread shmwrite shutdown "
    "sin sleep socket socketpair sort splice split sprintf sqrt srand stat study sub substr "
    "symlink syscall sysopen sysread sysseek system syswrite tell telldir tie tied time times "
    "tr truncate uc ucfirst umask undef unless unlink unpack unshift untie until use utime "
    "values vec wait waitpid wantarray warn while write x xor y";

// The same words as keywords_python_embedded, in the same order, with yield added at the end. The
// two are separate literals, so a word added to one does not appear in the other. Both print and
// exec are listed because they are statements in Python 2.
const char *const keywords_python =
    "and assert break class continue def del elif else except exec finally for from global if "
    "import in is lambda None not or pass print raise return try while yield";

// Unlike the space-separated strings above, this table holds one property per element, so that its
// words can also be used singly. The closing nullptr is its only end mark: keywords_join has no
// length to go by and would read past the array without it. New names go before it, each with its
// own comma, since "left" "right" without one compiles as the single entry leftright. Longer names
// often precede their shorthand, as font-family does font, but border comes before border-color,
// so a prefix search cannot rely on that order.
const char *const css_keywords[] = {
    "font-family", "font-style", "font-variant", "font-weight", "font-size", "font",
    "color", "background-color", "background-image", "background-repeat",
    "background-attachment", "background-position", "background", "word-spacing",
    "letter-spacing", "text-decoration", "vertical-align", "text-transform", "text-align",
    "text-indent", "line-height", "margin-top", "margin-right", "margin-bottom",
    "margin-left", "margin", "padding-top", "padding-right", "padding-bottom",
    "padding-left", "padding", "border-top-width", "border-right-width",
    "border-bottom-width", "border-left-width", "border-width", "border-top",
    "border-right", "border-bottom", "border-left", "border", "border-color",
    "border-style", "width", "height", "float", "clear", "display", "white-space",
    "list-style-type", "list-style-image", "list-style-position", "list-style", "position",
    "left", "right", "top", "bottom",
    nullptr,
};

// The words are in upper case and in alphabetical order, and new ones should keep to both. Nothing
// here changes case: keywords_join copies the spelling as it stands, so the joined list is in
// upper case too, and code comparing typed text with these entries has to deal with lower-case
// input itself. The closing nullptr ends the table as it does in css_keywords.
const char *const sql_keywords[] = {
    "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ASENSITIVE", "AUTO_INCREMENT",
    "BDB", "BEFORE", "BERKELEYDB", "BETWEEN", "BIGINT", "BINARY", "BLOB", "BOTH", "BTREE",
    "BY", "CALL", "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER", "CHECK", "COLLATE",
    "COLUMN", "COLUMNS", "CONNECTION", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURSOR", "DATABASE", "DATABASES", "DAY_HOUR",
    "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELAYED", "DELETE",
    "DESC", "DESCRIBE", "DISTINCT", "DISTINCTROW", "DIV", "DOUBLE", "DROP", "ELSE",
    "ELSEIF", "ENCLOSED", "ERRORS", "ESCAPED", "EXISTS", "EXPLAIN", "FALSE", "FIELDS",
    "FLOAT", "FOR", "FORCE", "FOREIGN", "FROM", "FULLTEXT", "GRANT", "GROUP", "HASH",
    "HAVING", "HIGH_PRIORITY", "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE", "IN", "INDEX",
    "INFILE", "INNER", "INNODB", "INOUT", "INSENSITIVE", "INSERT", "INT", "INTEGER",
    "INTERVAL", "INTO", "IS", "ITERATE", "JOIN", "KEY", "KEYS", "KILL", "LEADING", "LEAVE",
    "LEFT", "LIKE", "LIMIT", "LINES", "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG",
    "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY", "MASTER_SERVER_ID", "MATCH",
    "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT", "MIDDLEINT", "MINUTE_SECOND", "MOD",
    "MRG_MYISAM", "NATURAL", "NOT", "NULL", "NUMERIC", "ON", "OPTIMIZE", "OPTION",
    "OPTIONALLY", "OR", "ORDER", "OUT", "OUTER", "OUTFILE", "PRECISION", "PRIMARY",
    "PRIVILEGES", "PROCEDURE", "PURGE", "READ", "REAL", "REFERENCES", "REGEXP", "RENAME",
    "REPEAT", "REPLACE", "REQUIRE", "RESTRICT", "RETURN", "RETURNS", "REVOKE", "RIGHT",
    "RLIKE", "RTREE", "SELECT", "SENSITIVE", "SEPARATOR", "SET", "SHOW", "SMALLINT", "SOME",
    "SONAME", "SPATIAL", "SPECIFIC", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS",
    "SQL_SMALL_RESULT", "SSL", "STARTING", "STRAIGHT_JOIN", "STRIPED", "TABLE", "TABLES",
    "TERMINATED", "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING", "TRUE",
    "TYPES", "UNION", "UNIQUE", "UNLOCK", "UNSIGNED", "UNTIL", "UPDATE", "USAGE", "USE",
    "USER_RESOURCES", "USING", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER", "VARYING",
    "WARNINGS", "WHEN", "WHERE", "WHILE", "WITH", "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL",
    nullptr,
};

// Turns a table ended by nullptr into the space-separated form that the string lists already have.
// The table pointer itself must not be null, because the loop reads the first element before
// testing anything. A table holding only nullptr gives an empty string. Words are copied
// unchanged, without sorting or removal of duplicates, so the order of the table is the order of
// the list.
std::string keywords_join(const char *const *words) {
  std::string text;
  for (const char *const *word = words; *word != nullptr; ++word) {
    // The separator goes in front of a word, and only once there is text already, which leaves no
    // space at either end. For left, right, nullptr the text grows from nothing to left, then to
    // left right, 10 characters in all.
    if (!text.empty()) text += ' ';
    text += *word;
  }
  return text;
}

// The list is built on the first call and kept until the program ends, so later calls cost no
// joining and the returned reference, or a c_str() taken from it, stays valid between calls. The
// language guarantees that the initialization runs once even if several threads arrive together.
// As a local static it is also ready for a caller that runs during program start-up.
const std::string &keywords_php() {
  // The leading words end in var with no space after it, so the ' ' is needed to keep var apart
  // from the first function name. The conversion to std::string has to come first: adding a char
  // to a plain const char pointer would move the pointer instead of appending. php_function_names
  // must end in nullptr, like the tables here.
  static const std::string list =
      std::string(keywords_php_leading) + ' ' + keywords_join(php_function_names);
  return list;
}

// Built once and kept, as in keywords_php. The text is a copy made on the first call, while
// css_keywords stays available for word-by-word use; both therefore offer the same properties, and
// adding one to the table is enough.
const std::string &keywords_css() {
  static const std::string list = keywords_join(css_keywords);
  return list;
}

// Follows the same pattern for sql_keywords, giving a string that starts ADD ALL ALTER. The
// reference is const because the one string is shared by all callers; a caller that wants a
// changed list must make its own copy.
const std::string &keywords_sql() {
  static const std::string list = keywords_join(sql_keywords);
  return list;
}
