<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>导航管理</title><link rel="stylesheet" href="/site.css">
<script>
function signIn() {
  document.getElementById('msg').textContent = '演示环境没有导航管理后台：资讯与研究是网站里的示例页面。';
  return false;
}
</script></head>
<body>
<div class="head"><h1>导航管理</h1><p>资讯导航与研究导航的管理后台</p></div>
<div class="main"><div class="box"><h2>登录</h2>
<form onsubmit="return signIn()">
<label>账号</label><input id="user"><br>
<label>密码</label><input id="pwd" type="password"><br>
<button type="submit">登 录</button>
<p id="msg" class="demo"></p></form></div></div></body></html>
