<?php
// Writes the editor's PHP function descriptions (php-quillon.api) to standard
// output: one line per internal function of this PHP interpreter, sorted by name
// byte by byte, in the form
//   name|return type|parameter list|description
// The reader collapses runs of "|", so no field is ever empty: a function without
// parameters shows "()", one without a declared return type "mixed", and the
// description names the function's extension and what its signature takes and
// gives, since the interpreter carries no text of its own for internal functions.
// Union types are written with "/" in place of "|". Running this again on the
// same interpreter gives the same file.
//   php data/quillon/generate-php-api.php > php-quillon.api

function type_text(?ReflectionType $type): string {
    if ($type === null) return 'mixed';
    return str_replace('|', '/', (string)$type);
}

function default_text(ReflectionParameter $p): string {
    if (!$p->isDefaultValueAvailable()) return '';
    try {
        if ($p->isDefaultValueConstant()) return ' = ' . $p->getDefaultValueConstantName();
        $value = $p->getDefaultValue();
    } catch (Throwable $e) {
        return '';
    }
    if ($value === null) return ' = null';
    if (is_bool($value)) return $value ? ' = true' : ' = false';
    if (is_array($value)) return $value ? ' = [...]' : ' = []';
    if (is_string($value)) return ' = "' . addcslashes($value, "\0..\37\"\\|") . '"';
    return ' = ' . var_export($value, true);
}

function parameter_text(ReflectionParameter $p): string {
    $text = $p->hasType() ? type_text($p->getType()) . ' ' : '';
    if ($p->isPassedByReference()) $text .= '&';
    if ($p->isVariadic()) $text .= '...';
    $text .= '$' . $p->getName();
    if (!$p->isVariadic()) $text .= default_text($p);
    return $text;
}

function description(ReflectionFunction $f, string $return): string {
    $extension = $f->getExtensionName();
    if ($extension === false || $extension === '') $extension = 'Core';
    $count = $f->getNumberOfParameters();
    $required = $f->getNumberOfRequiredParameters();
    if ($count === 0) {
        $takes = 'takes no arguments';
    } elseif ($required === $count) {
        $takes = 'takes ' . $count . ($count === 1 ? ' argument' : ' arguments');
    } else {
        $takes = 'takes ' . $required . ' to ' . $count . ' arguments';
    }
    foreach ($f->getParameters() as $p) {
        if ($p->isVariadic()) { $takes = 'takes ' . $required . ' or more arguments'; break; }
    }
    $text = $extension . ' function: ' . $takes . ', returns ' . $return;
    if ($f->isDeprecated()) $text .= ' (deprecated)';
    return $text . '.';
}

$names = get_defined_functions()['internal'];
$names = array_values(array_unique($names));
sort($names, SORT_STRING);
foreach ($names as $name) {
    $f = new ReflectionFunction($name);
    $return = $f->hasReturnType() ? type_text($f->getReturnType()) : 'mixed';
    $parameters = array_map('parameter_text', $f->getParameters());
    $list = '(' . implode(', ', $parameters) . ')';
    $line = [$f->getName(), $return, $list, description($f, $return)];
    // A field must hold no "|" and no line break of its own.
    $line = array_map(function ($field) { return strtr($field, "|\n\r", '/  '); }, $line);
    echo implode('|', $line), "\n";
}
