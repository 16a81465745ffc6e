<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>专家档案</title><link rel="stylesheet" href="/site.css">
<style>.exp { display: flex; gap: 14px; } .exp iframe { width: 150px; height: 150px; border: 0; flex: none; }</style>
</head>
<body>
<div class="head"><h1>专家档案</h1><p id="dept">本部门的专家</p></div>
<div class="main">
<div class="box exp"><iframe src="@WEBSITE@/expert/zj01.html" title="zj01" scrolling="no"></iframe>
<div><h2>王专家（zj01）</h2>
<table class="grid"><tr><th>交易手法</th><td>趋势</td></tr><tr><th>交易品种</th><td>铜、螺纹钢</td></tr>
<tr><th>从业资格证</th><td>F0000001</td></tr></table>
<p>十年期货交易经验，擅长把握中期趋势，注重仓位与止损。</p></div></div>
<div class="box exp"><iframe src="@WEBSITE@/expert/zj02.html" title="zj02" scrolling="no"></iframe>
<div><h2>李专家（zj02）</h2>
<table class="grid"><tr><th>交易手法</th><td>波段</td></tr><tr><th>交易品种</th><td>黄金、原油</td></tr>
<tr><th>从业资格证</th><td>F0000002</td></tr></table>
<p>专注贵金属与能源，以基本面分析结合技术形态做波段交易。</p></div></div>
<p class="note">点击照片进入专家互动区。</p>
</div>
<script>
var m = /[?&]DeptId=([^&]*)/i.exec(location.search);
if (m) document.getElementById('dept').textContent = '部门 ' + decodeURIComponent(m[1]).replace(/'/g, '') + ' 的专家';
</script></body></html>
