<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>注册新用户</title><link rel="stylesheet" href="/site.css">
<script>
function submitForm() {
  var name = document.getElementById('name').value.trim();
  var phone = document.getElementById('phone').value.trim();
  var msg = document.getElementById('msg');
  if (!name || !phone) { msg.textContent = '请填写姓名和手机号码。'; return false; }
  msg.textContent = '演示环境不开放注册：请使用演示账号登录（见服务指南）。';
  return false;
}
</script></head>
<body>
<div class="head"><h1>注册新用户</h1><p>填写资料，财富顾问会尽快与您联系</p></div>
<div class="main"><div class="box">
<form onsubmit="return submitForm()">
<label>姓名</label><input id="name"><br>
<label>手机号码</label><input id="phone"><br>
<label>电子邮箱</label><input id="mail"><br>
<label>所属部门</label><input id="deptid" readonly><br>
<p id="msg" class="demo"></p>
<button type="submit">提 交</button> <button type="button" onclick="window.close()">关 闭</button>
</form></div>
<p class="note">部门由安装设置填写。</p></div></body></html>
