<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>专家互动区</title><link rel="stylesheet" href="/site.css"></head>
<body>
<div class="head"><h1>专家互动区</h1><p id="who">Vornex 专家</p></div>
<div class="main"><div class="box"><h2>互动区</h2>
<p>专家的直播与答疑在客户端的“专家直播间”里进行。登录客户端后，进入专家所在的直播间即可参与互动。</p>
<p class="demo">演示环境：这是专家互动区的示例页面。</p></div></div>
<script>
var m = /[?&]pid=([^&]*)/.exec(location.search);
if (m) document.getElementById('who').textContent = '专家 ' + decodeURIComponent(m[1]);
</script></body></html>
