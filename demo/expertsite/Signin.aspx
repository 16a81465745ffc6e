<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>服务管理</title><link rel="stylesheet" href="/site.css">
<script>
function signIn() {
  document.getElementById('msg').textContent = '演示环境没有服务管理后台：文章与专家资料是网站里的示例页面。';
  return false;
}
</script></head>
<body>
<div class="head"><h1>服务管理</h1><p>专家文章与服务内容的管理后台</p></div>
<div class="main"><div class="box"><h2>登录</h2>
<form onsubmit="return signIn()">
<label>账号</label><input id="user"><br>
<label>密码</label><input id="pwd" type="password"><br>
<button type="submit">登 录</button>
<p id="msg" class="demo"></p></form></div></div></body></html>
