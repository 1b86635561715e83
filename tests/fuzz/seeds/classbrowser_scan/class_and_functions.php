<?php
class Shop {
  function add($item, $count = 1) { return "}"; }
  /* function hidden() {} */
}
function helper(array $a) {}
?>
<html><?= $x ?></html>
