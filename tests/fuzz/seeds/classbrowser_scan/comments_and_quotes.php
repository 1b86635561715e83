<?php
// function no() {}
$s = 'class Not {';
function a(){ if (1) { function b($x) {} } }
class C extends D implements E { public static function f() {} }
